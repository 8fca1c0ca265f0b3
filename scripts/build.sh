#!/usr/bin/env bash
# Configures and builds one build folder:
#   scripts/build.sh [FOLDER] [BUILD_TYPE] [extra cmake args...] [--target TARGET...]
# Arguments after --target name the targets to build (all of them without it).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
type=${2:-Release}
shift $(( $# > 2 ? 2 : $# ))
configure=()
while [ $# -gt 0 ] && [ "$1" != --target ]; do configure+=("$1"); shift; done
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${configure[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "$@"
