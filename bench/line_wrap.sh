#!/usr/bin/env bash
# Forced line breaks by width alone and by words with the Japanese rules, side by side; and
# the start-up of the unattended run beside an older build. Run by hand.
#
#   bench/line_wrap.sh [OLD_COMMIT]
#
# Throughput (MB/s of input, fastest of REPS runs) of the 20 MB page of the shared stress
# generator and of the Japanese documents of the shared corpus (its real documents not in plain ASCII) converted in one batch run,
# each with ForceCr alone and with ForceCr and FrcCrKinsoku, LineWidth 80 and 40. Then the
# time of one small page, the median of SMALL_RUNS runs, with the options off: this program
# and, with OLD_COMMIT, a Release build of that commit, in turn.
#
# Environment: REPS (default 3), SMALL_RUNS (default 50), LIMIT (seconds allowed to one run;
# default 300), WORK (default /tmp/quillet-wrap), QUILLET (a quillet program to measure
# instead of building one), OLD (an older quillet program instead of OLD_COMMIT's build),
# CORPUS, STRESS (default ../shared/... beside the repository).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export LC_ALL=C.UTF-8
OLD_COMMIT=${1:-}
REPS=${REPS:-3}
SMALL_RUNS=${SMALL_RUNS:-50}
LIMIT=${LIMIT:-300}
WORK=${WORK:-/tmp/quillet-wrap}
CORPUS=${CORPUS:-$root/../shared/corpus}
STRESS=${STRESS:-$root/../shared/stress/make_stress.py}

# shellcheck source=bench/bench_common.sh
source "$root/bench/bench_common.sh"
build_tools
if [[ -n ${OLD:-} ]]; then
  OLD_BIN=$(realpath "$OLD") OLD_COMMIT=${OLD_COMMIT:-old}
elif [[ -n $OLD_COMMIT ]]; then
  build_old_quillet "$OLD_COMMIT"
fi

page="$WORK/inputs/stress_big_mixed.utf8.html"
if [[ ! -s $page ]]; then
  python3 "$STRESS" "$WORK/inputs" >/dev/null
fi
# The Japanese documents of the corpus: every real one but those in plain ASCII.
mapfile -t japanese < <(awk -F'\t' 'NR > 1 && $1 ~ /^real\// && $2 != "US-ASCII" { print $1 }' \
  "$CORPUS/manifest.tsv" | sed "s|^|$CORPUS/|")
japaneseBytes=$(cat "${japanese[@]}" | wc -c)

settings() {  # settings() NAME LINES...: a settings file in WORK
  local file="$WORK/$1.ini"
  shift
  printf '%s\n' "[Convert]" "$@" >"$file"
  echo "$file"
}

mbps() { awk -v bytes="$1" -v s="$2" 'BEGIN { printf "%.1f", bytes / 1048576 / s }'; }

echo "| input | LineWidth | ForceCr | + FrcCrKinsoku |"
echo "|---|---|---|---|"
for width in 80 40; do
  plain=$(settings "width-$width" "ForceCr=1" "LineWidth=$width")
  words=$(settings "words-$width" "ForceCr=1" "FrcCrKinsoku=1" "LineWidth=$width")
  row=()
  for ini in "$plain" "$words"; do
    read -r wall _ <<<"$(fastest_run "$REPS" "$QUILLET_BIN" "-I$ini" --batch "-O$WORK/out.txt" "$page")"
    row+=("$(mbps "$(stat -c %s "$page")" "$wall") MB/s")
  done
  echo "| 20 MB stress page | $width | ${row[0]} | ${row[1]} |"
  row=()
  for ini in "$plain" "$words"; do
    rm -rf "$WORK/corpus-out" && mkdir -p "$WORK/corpus-out"
    read -r wall _ <<<"$(fastest_run "$REPS" "$QUILLET_BIN" "-I$ini" --batch "-O$WORK/corpus-out" "${japanese[@]}")"
    row+=("$(mbps "$japaneseBytes" "$wall") MB/s")
  done
  echo "| Japanese corpus (${#japanese[@]} files, $((japaneseBytes / 1024)) KB, one batch) | $width | ${row[0]} | ${row[1]} |"
done

# Start-up: one small page to standard output, the options off; the programs in turn.
small="$root/samples/sample.html"
median_small() {
  local i times=()
  for ((i = 0; i < SMALL_RUNS; i++)); do
    read -r wall _ <<<"$("$RUNSTAT" "$LIMIT" /dev/null "$1" "$small" 2>>"$WORK/errors.log" </dev/null)"
    times+=("$wall")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { printf "%.2f ms", t[int((NR + 1) / 2)] * 1000 }'
}
echo
echo "| small page, options off | median of $SMALL_RUNS |"
echo "|---|---|"
echo "| quillet | $(median_small "$QUILLET_BIN") |"
[[ -n $OLD_COMMIT ]] && echo "| quillet $OLD_COMMIT | $(median_small "$OLD_BIN") |"
exit 0
