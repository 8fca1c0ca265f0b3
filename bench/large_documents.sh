#!/usr/bin/env bash
# Large documents: this program side by side with an older build of it and with links, and
# the cost per MB from a 20 MB page to a 2 GB one. Run by hand: the largest input takes
# 2.4 GB of disk and a few GB of memory, so it is never part of the tests.
#
#   bench/large_documents.sh [OLD_COMMIT]
#
# Side by side: the four large pages of the shared stress generator (a 20 MB UTF-8 page, the
# same page in Shift_JIS, a 10 MB single line and a 2.9 MB page of character references)
# are converted to standard output by quillet, by a Release build of OLD_COMMIT when one is
# given (built once from `git archive` into WORK) and by `links -dump`, the three in turn,
# RUNS times each, so that the machine's load falls on all of them alike. Prints the median
# and the fastest wall time, the median CPU time, page faults and context switches, and the
# largest peak memory, with the ratios to the old build and to links; the old build's
# outputs are compared with quillet's byte for byte, on standard output and in each output
# code page.
# Then, unless REPEATS is empty: the 20 MB page of bench/gen_large_html.py and documents made
# of that page repeated (REPEATS, default "1 11 112": 21 MB, 231 MB, 2.35 GB), each
# converted with Shift_JIS output to a file in one process, the fastest of REPS runs (default
# 3; 1 for inputs over 1 GB): time per MB and peak memory.
#
# Environment: RUNS (default 9), REPEATS, REPS, WORK (default /tmp/quillet-large; the inputs
# stay there for the next run, delete it when done), QUILLET (a quillet program to measure
# instead of building one), STRESS (the stress generator; default
# ../shared/stress/make_stress.py beside the repository), LIMIT (seconds allowed to one run;
# default 1800).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export LC_ALL=C.UTF-8
OLD_COMMIT=${1:-}
RUNS=${RUNS:-9}
REPEATS=${REPEATS-1 11 112}
REPS=${REPS:-3}
LIMIT=${LIMIT:-1800}
WORK=${WORK:-/tmp/quillet-large}
STRESS=${STRESS:-$root/../shared/stress/make_stress.py}

# shellcheck source=bench/bench_common.sh
source "$root/bench/bench_common.sh"

say() { printf 'large: %s\n' "$*" >&2; }

# ---------------------------------------------------------------------------------------
# Side by side

# The pages in table order: file name and caption.
STRESS_PAGES=(stress_big_mixed.utf8.html stress_big_mixed.sjis.html stress_single_line.html stress_charrefs.html)
declare -A STRESS_CAPTION=([stress_big_mixed.utf8.html]="20 MB UTF-8" [stress_big_mixed.sjis.html]="17 MB Shift_JIS"
                           [stress_single_line.html]="10 MB single line" [stress_charrefs.html]="2.9 MB references")

prepare_stress_pages() {
  local dir="$WORK/stress" page
  for page in "${STRESS_PAGES[@]}"; do
    [[ -s $dir/$page ]] && continue
    [[ -f $STRESS ]] || { say "no stress generator at $STRESS (set STRESS)"; exit 1; }
    say "generating the stress pages in $dir"
    mkdir -p "$dir"
    python3 "$STRESS" "$dir" >/dev/null
    return
  done
}

# links reads no Japanese code page: it gets a UTF-8 copy, told to take it as UTF-8.
links_input() {
  local page=$1 copy="$WORK/stress/utf8-$1"
  if [[ $page == *sjis* ]]; then
    [[ -s $copy ]] || iconv -f SHIFT_JIS -t UTF-8 "$WORK/stress/$page" >"$copy"
    echo "$copy"
  else
    echo "$WORK/stress/$page"
  fi
}

# The command of one tool on one page in CMD.
side_command() {
  local tool=$1 page=$2
  case $tool in
    quillet) CMD=("$QUILLET_BIN" "$WORK/stress/$page") ;;
    old) CMD=("$OLD_BIN" "$WORK/stress/$page") ;;
    links) CMD=(links -dump -codepage utf-8 -html-assume-codepage utf-8 -html-hard-assume 1 "$(links_input "$page")") ;;
  esac
}

side_tools() {
  SIDE_TOOLS=(quillet)
  [[ -n $OLD_COMMIT ]] && SIDE_TOOLS+=(old)
  if command -v links >/dev/null; then SIDE_TOOLS+=(links); else say "links is not installed: measured without it"; fi
}

# RUNS rounds of every tool on every page; each round runs the tools in turn. Rows of
# side.tsv: page, tool, wall s, CPU s, peak KiB, status, page faults, context switches.
measure_side_by_side() {
  local round page tool
  : >"$WORK/side.tsv"
  for page in "${STRESS_PAGES[@]}"; do
    say "side by side on $page: ${SIDE_TOOLS[*]}, $RUNS rounds"
    for ((round = 0; round < RUNS; round++)); do
      for tool in "${SIDE_TOOLS[@]}"; do
        side_command "$tool" "$page"
        printf '%s\t%s\t%s\n' "$page" "$tool" \
          "$("$RUNSTAT" -c "$LIMIT" /dev/null "${CMD[@]}" 2>>"$WORK/errors.log" </dev/null | tr ' ' '\t')" >>"$WORK/side.tsv"
      done
    done
  done
}

# The old build's outputs against quillet's: standard output, then a file in each output
# code page (Shift_JIS, ISO-2022-JP, EUC-JP, UTF-8, UTF-16). Rows of same.tsv: page, result.
compare_outputs() {
  local page codepage differ
  : >"$WORK/same.tsv"
  [[ -n $OLD_COMMIT ]] || return 0
  for page in "${STRESS_PAGES[@]}"; do
    differ=""
    "$QUILLET_BIN" "$WORK/stress/$page" >"$WORK/new.out" </dev/null 2>/dev/null || true
    "$OLD_BIN" "$WORK/stress/$page" >"$WORK/old.out" </dev/null 2>/dev/null || true
    cmp -s "$WORK/new.out" "$WORK/old.out" || differ+=" stdout"
    for codepage in 0 1 2 3 4; do
      printf '\xef\xbb\xbf[Option]\r\nOutCodePage=%s\r\n' "$codepage" >"$WORK/codepage.ini"
      rm -f "$WORK/new.out" "$WORK/old.out"
      "$QUILLET_BIN" "-I$WORK/codepage.ini" "-O$WORK/new.out" "$WORK/stress/$page" </dev/null 2>/dev/null || true
      "$OLD_BIN" "-I$WORK/codepage.ini" "-O$WORK/old.out" "$WORK/stress/$page" </dev/null 2>/dev/null || true
      cmp -s "$WORK/new.out" "$WORK/old.out" || differ+=" OutCodePage=$codepage"
    done
    printf '%s\t%s\n' "$page" "${differ:-identical}" >>"$WORK/same.tsv"
    rm -f "$WORK/new.out" "$WORK/old.out"
  done
}

print_side_report() {
  echo "## Side by side"
  echo
  echo "Each page converted to standard output by each tool in turn, $RUNS rounds; medians"
  echo "(fastest wall time in brackets). MB = 10^6 bytes. \"× old\" divides the tool's median"
  echo "wall time by the old build's${OLD_COMMIT:+ ($OLD_COMMIT)}; \"links ÷\" divides links' median wall time by"
  echo "the tool's. Page faults and context switches are the process's and its threads'."
  echo
  echo "| page | tool | wall s | MB/s | CPU s | CPUs used | page faults | context switches | peak MB | × old | links ÷ | status |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  local page bytes
  for page in "${STRESS_PAGES[@]}"; do
    bytes=$(stat -c %s "$WORK/stress/$page")
    awk -F'\t' -v page="$page" -v caption="${STRESS_CAPTION[$page]}" -v mb="$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" \
        -v tools="${SIDE_TOOLS[*]}" -v oldName="${OLD_COMMIT:-}" '
      function median(list,    n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      }
      $1 == page {
        wall[$2] = wall[$2] " " $3; cpu[$2] = cpu[$2] " " $4; faults[$2] = faults[$2] " " $7
        switches[$2] = switches[$2] " " $8
        if ($5 > peak[$2]) peak[$2] = $5
        if (!($2 in best) || $3 < best[$2]) best[$2] = $3
        if ($6 != 0) failed[$2] = $6
      }
      END {
        n = split(tools, names, " ")
        for (i = 1; i <= n; i++) { t = names[i]; w[t] = median(wall[t]) }
        for (i = 1; i <= n; i++) {
          t = names[i]; name = t == "old" ? "quillet " oldName : t == "links" ? "links -dump" : "quillet"
          printf "| %s | %s | %.3f (%.3f) | %.0f | %.3f | %.2f | %d | %d | %.0f | %s | %s | %s |\n", caption, name, w[t],
                 best[t], mb / w[t], median(cpu[t]), median(cpu[t]) / w[t], median(faults[t]), median(switches[t]),
                 peak[t] * 1024 / 1e6, ("old" in w) && t != "links" ? sprintf("%.2f", w[t] / w["old"]) : "",
                 ("links" in w) && t != "links" ? sprintf("%.1f", w["links"] / w[t]) : "",
                 (t in failed) ? "exit " failed[t] : "done"
        }
      }' "$WORK/side.tsv"
  done
  if [[ -s $WORK/same.tsv ]]; then
    echo
    echo "Outputs of quillet and of $OLD_COMMIT, standard output and OutCodePage 0-4 (Shift_JIS,"
    echo "ISO-2022-JP, EUC-JP, UTF-8, UTF-16) compared byte for byte:"
    echo
    awk -F'\t' '{ printf "- %s: %s\n", $1, $2 == "identical" ? "identical" : "DIFFERENT in" $2 }' "$WORK/same.tsv"
  fi
}

# ---------------------------------------------------------------------------------------
# Time per MB up to 2 GB

# The page repeated `count` times, each copy whole (its own head and body).
input_of() {
  local count=$1 page="$WORK/page.html" input="$WORK/page-x$1.html" i
  [[ -s $page ]] || python3 "$root/bench/gen_large_html.py" "$page" 20
  if [[ ! -s $input ]]; then
    say "writing $input"
    for ((i = 0; i < count; i++)); do cat "$page"; done >"$input.part"
    mv "$input.part" "$input"
  fi
  echo "$input"
}

measure_repeats() {
  local count input bytes reps figures
  : >"$WORK/results.tsv"
  for count in $REPEATS; do
    input=$(input_of "$count")
    bytes=$(stat -c %s "$input")
    reps=$REPS
    ((bytes > 1000000000)) && reps=1
    say "converting $input ($bytes bytes), $reps run(s)"
    figures=$(fastest_run "$reps" "$QUILLET_BIN" "-O$WORK/out.txt" "$input")
    printf '%s\t%s\t%s\t%s\n' "$count" "$bytes" "${figures// /$'\t'}" "$(stat -c %s "$WORK/out.txt")" >>"$WORK/results.tsv"
    rm -f "$WORK/out.txt"
  done
}

print_repeats_report() {
  echo "## Time per MB"
  echo
  echo "The generated 20 MB page repeated, one process, Shift_JIS output to a file; fastest of"
  echo "$REPS runs (one above 1 GB). MB = 10^6 bytes. \"per MB vs first\" divides the time per"
  echo "MB by that of the first row."
  echo
  echo "| input | MB | wall s | MB/s | ms per MB | per MB vs first | CPU s | peak MB | peak ÷ input | status |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  awk -F'\t' '
    { mb = $2 / 1e6; perMb = $3 * 1000 / mb; if (NR == 1) first = perMb
      printf "| page × %d | %.0f | %.3f | %.1f | %.2f | %.2f | %.3f | %.0f | %.2f | %s |\n", $1, mb, $3,
             mb / $3, perMb, perMb / first, $4, $5 * 1024 / 1e6, $5 * 1024 / $2, $6 == 0 ? "done" : "exit " $6 }' \
    "$WORK/results.tsv"
}

main() {
  build_tools
  : >"$WORK/errors.log"
  [[ -n $OLD_COMMIT ]] && build_old_quillet "$OLD_COMMIT"
  prepare_stress_pages
  side_tools
  measure_side_by_side
  compare_outputs
  print_side_report | tee "$WORK/report.md"
  if [[ -n $REPEATS ]]; then
    measure_repeats
    { echo; print_repeats_report; } | tee -a "$WORK/report.md"
  fi
  say "report written to $WORK/report.md; the inputs stay in $WORK"
}

main "$@"
