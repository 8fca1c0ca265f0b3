#!/usr/bin/env bash
# Converts every document of a corpus with one program, one process per document, and keeps
# what it printed: scripts/corpus-outputs.sh PROGRAM OUTDIR [CORPUS] [-- extra arguments...]
# OUTDIR/<path of the document>.out holds standard output, .err standard error and .status the
# exit status. Each run starts from an empty settings folder, so only the extra arguments
# (for example -Isamples/markdown.ini) change the settings. Two such folders made by two builds
# compare with `diff -r`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program=$(realpath "$1"); out=$2; shift 2
corpus="$root/../shared/corpus"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then corpus=$1; shift; fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
corpus=$(realpath "$corpus")
mkdir -p "$out"
settings=$(mktemp -d)
# A lock folder of its own, so that runs beside another Quillet of the same user do not give up.
runtime=$(mktemp -d)
trap 'rm -rf "$settings" "$runtime"' EXIT
cd "$root"
find "$corpus" -type f \( -name '*.htm' -o -name '*.html' -o -name '*.xhtml' \) | sort | while read -r doc; do
  rel=${doc#"$corpus"/}
  mkdir -p "$out/$(dirname "$rel")"
  rm -rf "$settings"/*
  status=0
  XDG_CONFIG_HOME="$settings" XDG_RUNTIME_DIR="$runtime" "$program" "$@" "$doc" >"$out/$rel.out" 2>"$out/$rel.err" </dev/null || status=$?
  echo "$status" >"$out/$rel.status"
done
