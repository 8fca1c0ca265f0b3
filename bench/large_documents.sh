#!/usr/bin/env bash
# Does the cost per MB stay flat from a 20 MB page to a 2 GB one? Run by hand: the largest
# input takes 2.4 GB of disk and a few GB of memory, so it is never part of the tests.
#
#   bench/large_documents.sh
#
# Generates the 20 MB page of bench/gen_large_html.py and documents made of that page
# repeated (REPEATS, default "1 11 112": 21 MB, 231 MB, 2.35 GB), converts each with
# Shift_JIS output to a file in one process, and prints a Markdown table of time, MB/s, CPU
# time and peak memory. The fastest of REPS runs counts (default 3; 1 for inputs over 1 GB).
# With REFERENCE set to another quillet program, every output is compared with its output
# byte for byte.
#
# Environment: REPEATS, REPS, WORK (default /tmp/quillet-large; the inputs stay there for
# the next run, delete it when done), QUILLET (a quillet program to measure instead of
# building one), REFERENCE, LIMIT (seconds allowed to one run; default 1800).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export LC_ALL=C.UTF-8
REPEATS=${REPEATS:-1 11 112}
REPS=${REPS:-3}
LIMIT=${LIMIT:-1800}
WORK=${WORK:-/tmp/quillet-large}

# shellcheck source=bench/bench_common.sh
source "$root/bench/bench_common.sh"

say() { printf 'large: %s\n' "$*" >&2; }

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

measure() {
  local count input bytes reps figures same
  : >"$WORK/results.tsv"
  : >"$WORK/errors.log"
  for count in $REPEATS; do
    input=$(input_of "$count")
    bytes=$(stat -c %s "$input")
    reps=$REPS
    ((bytes > 1000000000)) && reps=1
    say "converting $input ($bytes bytes), $reps run(s)"
    figures=$(fastest_run "$reps" "$QUILLET_BIN" "-O$WORK/out.txt" "$input")
    same=""
    if [[ -n ${REFERENCE:-} ]]; then
      say "converting it with $REFERENCE"
      "$REFERENCE" "-O$WORK/reference.txt" "$input" </dev/null
      if cmp -s "$WORK/out.txt" "$WORK/reference.txt"; then same="identical"; else same="DIFFERENT"; fi
      rm -f "$WORK/reference.txt"
    fi
    printf '%s\t%s\t%s\t%s\t%s\n' "$count" "$bytes" "${figures// /$'\t'}" "$(stat -c %s "$WORK/out.txt")" "$same" \
      >>"$WORK/results.tsv"
    rm -f "$WORK/out.txt"
  done
}

print_report() {
  echo "## Large documents"
  echo
  echo "The generated 20 MB page repeated, one process, Shift_JIS output to a file; fastest of"
  echo "$REPS runs (one above 1 GB). MB = 10^6 bytes. \"per MB vs first\" divides the time per"
  echo "MB by that of the first row."
  echo
  echo "| input | MB | wall s | MB/s | ms per MB | per MB vs first | CPU s | peak MB | peak ÷ input | output | status |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---|"
  awk -F'\t' '
    { mb = $2 / 1e6; perMb = $3 * 1000 / mb; if (NR == 1) first = perMb
      printf "| page × %d | %.0f | %.3f | %.1f | %.2f | %.2f | %.3f | %.0f | %.2f | %s | %s |\n", $1, mb, $3,
             mb / $3, perMb, perMb / first, $4, $5 * 1024 / 1e6, $5 * 1024 / $2, $8 == "" ? "—" : $8,
             $6 == 0 ? "done" : "exit " $6 }' "$WORK/results.tsv"
}

main() {
  build_tools
  measure
  print_report | tee "$WORK/report.md"
  say "report written to $WORK/report.md; the inputs stay in $WORK"
}

main "$@"
