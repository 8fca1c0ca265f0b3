#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in a normal build, and in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of the job's
# threads and of runs side by side once more under ThreadSanitizer. Exit status tells the truth.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
echo "== build (RelWithDebInfo)"
bash scripts/build.sh build-test RelWithDebInfo -DQUILLET_BENCH=OFF
echo "== tests"
ctest --test-dir build-test --output-on-failure -j"$jobs"

echo "== build (address + undefined-behaviour sanitizers)"
bash scripts/build.sh build-asan Debug -DQUILLET_SANITIZE=ON -DQUILLET_BENCH=OFF
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== build (thread sanitizer): the tests of the job's workers, the preview's thread and runs side by side"
bash scripts/build.sh build-tsan RelWithDebInfo -DQUILLET_TSAN=ON -DQUILLET_BENCH=OFF -DQUILLET_GUI=OFF \
  --target util_tests job_tests app_window_tests app_cli_tests quillet
echo "== those tests under ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
  -R '^(Regex|DocumentWorkers|WorkerCount|ParallelJob|ParallelJobTest|JobTest|BatchTest|PreviewWorker|PreviewTest)\.'

echo "== fuzz targets, briefly (scripts/fuzz.sh for longer runs)"
bash scripts/fuzz.sh all 8
