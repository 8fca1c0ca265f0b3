#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs them.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]
#
# TARGET is one of: convert decode encode ini list rules url (default: all, one after the
# other, each for SECONDS; default 60). Each target keeps its growing corpus in
# build-fuzz/corpus/TARGET/, starting from the seeds in fuzz/seeds/TARGET/, the regression
# inputs in fuzz/regressions/TARGET/ and inputs made from the test fixtures and, for runs of
# two minutes or more, the shared corpus (../shared/corpus, or $QUILLET_CORPUS; its first
# pass alone takes about a minute). A failing input is saved in
# build-fuzz/artifacts/TARGET/ and the script exits non-zero; add it, minimised, to
# fuzz/regressions/TARGET/ so that the ordinary tests replay it.
# FUZZ_ARGS adds libFuzzer options (for example FUZZ_ARGS="-jobs=2").
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
targets=(convert decode encode ini list rules url)
target=${1:-all}
seconds=${2:-60}
build=${QUILLET_FUZZ_BUILD:-build-fuzz}
corpus_dir=${QUILLET_CORPUS:-$root/../shared/corpus}

if [ "$target" != all ] && [[ ! " ${targets[*]} " =~ " $target " ]]; then
  echo "fuzz.sh: unknown target '$target' (one of: ${targets[*]} all)" >&2
  exit 2
fi
[ "$target" = all ] && run=("${targets[@]}") || run=("$target")

bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ="-O1" -DQUILLET_FUZZ=ON -DQUILLET_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc)"

# Seeds made from files: the convert, ini and list targets read a few bytes of settings
# before the document, so each file is given with a fixed settings prefix.
add_seed() {  # add_seed TARGET PREFIX FILE
  local out="$build/seeds/$1" name
  name=$(basename "$3")
  printf "$2" | cat - "$3" | head -c 65536 >"$out/$name.$(printf '%s' "$2" | md5sum | cut -c1-6)"
}
make_seeds() {
  local t=$1
  rm -rf "$build/seeds/$t"
  mkdir -p "$build/seeds/$t"
  local pages=(samples/*.html tests/engine/golden/*.html)
  local corpus_pages=()
  if [ -d "$corpus_dir" ] && [ "$seconds" -ge 120 ]; then
    # The corpus's smaller documents; large ones only slow the mutations down.
    mapfile -t corpus_pages < <(find "$corpus_dir" -type f -name '*.htm*' -size -48k | sort)
  fi
  case $t in
    convert)
      # Window defaults at 80 columns; the same in Markdown mode.
      for f in "${pages[@]}" "${corpus_pages[@]}"; do
        add_seed convert '\001\000\117\000\005\000\000\000\000\000\001\000\000\000\000\000\000' "$f"
        add_seed convert '\001\001\117\000\002\000\000\000\000\000\001\000\000\000\000\003\000' "$f"
      done ;;
    decode)
      for f in "${pages[@]}" "${corpus_pages[@]}"; do add_seed decode '' "$f"; done ;;
    encode)
      for f in tests/engine/golden/*.expected.txt; do
        iconv -f UTF-8 -t UTF-16LE "$f" >"$build/seeds/encode/$(basename "$f").utf16" || true
      done ;;
    ini)
      # Write "A=v" into the unnamed section of the file that follows.
      for f in samples/*.ini; do add_seed ini '\001\001\000\000v\\e' "$f"; done ;;
  esac
}

mkdir -p "$build/logs"
status=0
passed=0
failed=0
for t in "${run[@]}"; do
  make_seeds "$t"
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  dict=()
  [ -f "fuzz/dicts/$t.dict" ] && dict=(-dict="fuzz/dicts/$t.dict")
  # Whole documents convert slowly under the sanitizers; shorter ones mutate faster.
  max_len=65536
  [ "$t" = convert ] || [ "$t" = decode ] && max_len=16384
  echo "== fuzz $t for ${seconds}s"
  # libFuzzer stops on a missing corpus folder; a target may have no saved inputs yet.
  inputs=("$build/corpus/$t" "$build/seeds/$t")
  for d in "fuzz/seeds/$t" "fuzz/regressions/$t"; do [ -d "$d" ] && inputs+=("$d"); done
  # shellcheck disable=SC2086
  if ! "$build/fuzz/fuzz_$t" "${inputs[@]}" \
      "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" ${FUZZ_ARGS:-} \
      >"$build/logs/$t.log" 2>&1; then
    echo "fuzz.sh: $t found a fault; see $build/logs/$t.log and $build/artifacts/$t/" >&2
    tail -n 40 "$build/logs/$t.log" >&2
    status=1
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$build/logs/$t.log" | tr '\n' ' '
  grep -oE 'cov: [0-9]+ ft: [0-9]+' "$build/logs/$t.log" | tail -n 1
done
echo "fuzz: $passed passed, $failed failed"
exit $status
