#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and runs it: scripts/run.sh ARGS...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" Release >/dev/null
exec "$root/build/quillet" "$@"
