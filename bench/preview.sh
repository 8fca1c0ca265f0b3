#!/usr/bin/env bash
# The window's preview, measured as a person meets it: pages of 50 KB, 5 MB and 20 MB (the
# mixed Japanese and English page of bench/gen_large_html.py, cut to size), each shown in the
# preview, then a heading mark typed again ROUNDS times. Prints the median time from the
# last key to the new text in the pane, the median conversion time the pane reports, and the
# longest time the window's event loop went without answering during any round. Runs on Qt's
# offscreen platform, no display needed.
#
#   bench/preview.sh [BUILD_DIR]      (default build; configured with QUILLET_BENCH=ON)
#
# Environment: ROUNDS (default 7), WORK (default /tmp/quillet-preview-bench; the pages stay
# there for the next run).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build=${1:-$root/build}
work=${WORK:-/tmp/quillet-preview-bench}
mkdir -p "$work"
cmake --build "$build" --target quillet_preview_bench -j"$(nproc)" >/dev/null

for size in 0.05 5 20; do
  page="$work/page-${size}MB.html"
  [ -f "$page" ] || python3 "$root/bench/gen_large_html.py" "$page" "$size" >/dev/null
done

export QT_QPA_PLATFORM=offscreen
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime "$build/bench/quillet_preview_bench" -n "${ROUNDS:-7}" \
  "$work/page-0.05MB.html" "$work/page-5MB.html" "$work/page-20MB.html"
