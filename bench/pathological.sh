#!/usr/bin/env bash
# Hostile inputs at three sizes each: does time grow linearly with the size, and does peak
# memory stay a small multiple of it? Run by hand; it takes some minutes and about 2 GB of
# disk in WORK.
#
#   bench/pathological.sh [KIND...]        (default: every kind of bench/gen_pathological.py)
#
# Each kind is generated at the scales in SCALES (default "0.25 0.5 1", where 1 is the size
# the kind's description names) and converted to a Shift_JIS file, REPS times; the fastest
# run counts. Prints a Markdown table: time per MB, peak memory and its ratio to the input,
# and for each kind the growth of both from the smallest to the largest size (1.00: flat).
# The last table times replacement rules that backtrack without end on one long line.
#
# Environment: MARKDOWN=1 (convert with --markdown: the Markdown preset, its list items,
# quotations and pipe tables), SCALES, REPS (default 3), LIMIT (seconds allowed to one run; default 300),
# WORK (scratch folder; default /tmp/quillet-pathological), QUILLET (a quillet program to
# measure instead of building one).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export LC_ALL=C.UTF-8
SCALES=${SCALES:-0.25 0.5 1}
REPS=${REPS:-3}
LIMIT=${LIMIT:-300}
WORK=${WORK:-/tmp/quillet-pathological}

# shellcheck source=bench/bench_common.sh
source "$root/bench/bench_common.sh"

say() { printf 'pathological: %s\n' "$*" >&2; }

# The settings a kind is converted with: the defaults, except where the kind is about an
# output encoding or a replacement rule.
settings_for() {
  [[ ${MARKDOWN:-0} == 1 ]] && printf -- '--markdown '
  case $1 in
    unmappable) printf '\xef\xbb\xbf[Option]\r\nOutCodePage=2\r\n' >"$WORK/settings.ini"; echo "-I$WORK/settings.ini" ;;
    *) echo "" ;;
  esac
}

# One row of results.tsv per kind and scale: kind, scale, input bytes, wall s, CPU s,
# peak KiB, status, output bytes.
measure_kind() {
  local kind=$1 scale input settings figures
  settings=$(settings_for "$kind")
  for scale in $SCALES; do
    input="$WORK/inputs/$kind-$scale.html"
    [[ -s $input ]] || python3 "$root/bench/gen_pathological.py" "$kind" "$input" "$scale"
    say "$kind at scale $scale ($(stat -c %s "$input") bytes)"
    rm -f "$WORK/out.txt" "$WORK/out.md"
    # shellcheck disable=SC2086  # no settings switch at all when the kind needs none
    figures=$(fastest_run "$REPS" "$QUILLET_BIN" $settings "-O$WORK/out.txt" "$input")
    [[ -f $WORK/out.md ]] && mv "$WORK/out.md" "$WORK/out.txt"  # --markdown's extension
    printf '%s\t%s\t%s\t%s\t%s\n' "$kind" "$scale" "$(stat -c %s "$input")" "${figures// /$'\t'}" \
      "$(stat -c %s "$WORK/out.txt" 2>/dev/null || echo 0)" >>"$WORK/results.tsv"
  done
}

# Rules that backtrack without end, on a line of a million letters: the job must end with
# the regular-expression error (status 1) after a bounded time, whatever the line's length.
measure_rules() {
  local pattern length input
  : >"$WORK/rules.tsv"
  for pattern in '(a+)+$' '(a|aa)+$' '(\w+\s?)+$'; do
    printf '\xef\xbb\xbf[Replace]\r\nFromStr1="/%s/"\r\nToStr1="x"\r\nEnabled1=1\r\n' "$pattern" >"$WORK/rule.ini"
    for length in 1000 100000 10000000; do
      input="$WORK/inputs/letters-$length.html"
      [[ -s $input ]] || python3 -c "import sys; sys.stdout.write('<p>' + 'a' * $length + '!</p>\n')" >"$input"
      say "rule /$pattern/ on a line of $length letters"
      printf '%s\t%s\t%s\n' "$pattern" "$length" \
        "$(fastest_run "$REPS" "$QUILLET_BIN" "-I$WORK/rule.ini" "-O$WORK/out.txt" "$input" | tr ' ' '\t')" >>"$WORK/rules.tsv"
    done
  done
}

print_report() {
  echo "## Pathological inputs"
  echo
  echo "Fastest of $REPS runs of one process, converting to a Shift_JIS file with the default"
  echo "settings (\"unmappable\": to EUC-JP). MB = 10^6 bytes of input. \"growth\" divides the"
  echo "largest size's figure by the smallest's: 1.00 is flat."
  echo
  echo "| input | MB | wall s | ms per MB | CPU s | peak MB | peak ÷ input | output MB | growth of ms/MB | growth of peak ÷ input | status |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  awk -F'\t' '
    { kind[NR] = $1; bytes[NR] = $3; wall[NR] = $4; cpu[NR] = $5; rss[NR] = $6; status[NR] = $7; out[NR] = $8
      perMb[NR] = wall[NR] * 1000 / (bytes[NR] / 1e6); ratio[NR] = rss[NR] * 1024 / bytes[NR]
      if (!(kind[NR] in first)) first[kind[NR]] = NR
      last[kind[NR]] = NR }
    END {
      for (i = 1; i <= NR; i++) {
        growthTime = growthPeak = ""
        if (last[kind[i]] == i && first[kind[i]] != i) {
          growthTime = sprintf("%.2f", perMb[i] / perMb[first[kind[i]]])
          growthPeak = sprintf("%.2f", ratio[i] / ratio[first[kind[i]]])
        }
        printf "| %s | %.1f | %.3f | %.1f | %.3f | %.1f | %.2f | %.1f | %s | %s | %s |\n", kind[i], bytes[i] / 1e6,
               wall[i], perMb[i], cpu[i], rss[i] * 1024 / 1e6, ratio[i], out[i] / 1e6, growthTime, growthPeak,
               status[i] == 0 ? "done" : "exit " status[i]
      }
    }' "$WORK/results.tsv"
  echo
  echo "### Rules that backtrack without end"
  echo
  echo "| rule | line length | wall s | CPU s | peak MB | status |"
  echo "|---|---:|---:|---:|---:|---|"
  # A "|" in a rule would end its table cell.
  awk -F'\t' '{ rule = $1; gsub(/\|/, "\\|", rule)
                printf "| `/%s/` | %d | %.3f | %.3f | %.1f | %s |\n", rule, $2, $3, $4, $5 * 1024 / 1e6,
                $6 == 1 ? "ended with its message" : "exit " $6 }' "$WORK/rules.tsv"
}

main() {
  build_tools
  local kinds=("$@")
  ((${#kinds[@]} > 0)) || mapfile -t kinds < <(python3 "$root/bench/gen_pathological.py" --list | cut -f1)
  : >"$WORK/results.tsv"
  : >"$WORK/errors.log"
  local kind
  for kind in "${kinds[@]}"; do measure_kind "$kind"; done
  measure_rules
  print_report | tee "$WORK/report.md"
  say "report written to $WORK/report.md"
}

main "$@"
