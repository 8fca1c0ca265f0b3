#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and runs it: scripts/run.sh ARGS...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target quillet quillet-window >/dev/null
exec "$root/build/quillet" "$@"
