#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in a normal build, and in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. Exit status tells the truth.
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

echo "== fuzz targets, briefly (scripts/fuzz.sh for longer runs)"
bash scripts/fuzz.sh all 8
