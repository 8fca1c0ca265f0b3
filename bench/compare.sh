#!/usr/bin/env bash
# Side-by-side benchmark of quillet against the HTML-to-text converters of Debian
# (html2text, w3m, lynx, links, elinks, pandoc, Python html2text). Run by hand; it takes
# several minutes.
#
#   bench/compare.sh [OLD_COMMIT]
#
# Prints Markdown tables: throughput, CPU time and peak memory per tool and group of input
# documents, and the time of one small page. The groups are the UTF-8 and the legacy-encoded
# (Shift_JIS, EUC-JP, ISO-2022-JP) documents of the shared corpus, converted one process per
# file; its two large documents; a generated 2.9 MB page dense with character references;
# a generated 20 MB document; and the four large pages of the shared stress generator (20 MB
# UTF-8, the same in Shift_JIS, a 10 MB single line, 2.9 MB of references). quillet also
# converts each corpus group in one batch run. With OLD_COMMIT, a Release build of that
# commit runs beside quillet on every group as "quillet-old".
#
# Environment: REPS (repetitions of each measurement, median taken; default 3), SMALL_RUNS
# (runs of the small page; default 20), LIMIT (seconds allowed to one tool run; default 120),
# WORK (scratch folder; default /tmp/quillet-compare), QUILLET (a quillet program to measure
# instead of building one), GEN_MB (size of the generated document; default 20), CORPUS (the
# shared corpus; default ../shared/corpus beside the repository), STRESS (the stress
# generator; default ../shared/stress/make_stress.py beside the repository).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="${CORPUS:-$root/../shared/corpus}"
stress="${STRESS:-$root/../shared/stress/make_stress.py}"
OLD_COMMIT=${1:-}

# The same locale for every tool, and a '.' in $EPOCHREALTIME.
export LC_ALL=C.UTF-8
export REPS=${REPS:-3}
export SMALL_RUNS=${SMALL_RUNS:-20}
export LIMIT=${LIMIT:-120}
export WORK=${WORK:-/tmp/quillet-compare}
GEN_MB=${GEN_MB:-20}

# Helpers shared with the other scripts (build_old_quillet); the functions below that share a
# name with one of them stand in for it.
# shellcheck source=bench/bench_common.sh
source "$root/bench/bench_common.sh"

PEERS=(html2text w3m lynx links elinks pandoc python-html2text)

# Debian package of each tool.
declare -A PACKAGE=([html2text]=html2text [w3m]=w3m [lynx]=lynx [links]=links [elinks]=elinks
                    [pandoc]=pandoc [python-html2text]=python3-html2text)

say() { printf 'compare: %s\n' "$*" >&2; }

# ---------------------------------------------------------------------------------------
# Tool invocations

# Encoding names as each tool spells them, from the corpus manifest's names.
python_codec() {
  case $1 in
    Shift_JIS) echo shift_jis ;; EUC-JP) echo euc_jp ;; ISO-2022-JP) echo iso2022_jp ;;
    *) echo utf-8 ;;
  esac
}
mime_charset() {
  case $1 in
    Shift_JIS) echo shift_jis ;; EUC-JP) echo euc-jp ;; ISO-2022-JP) echo iso-2022-jp ;;
    *) echo utf-8 ;;
  esac
}

# Sets CMD to the command that converts one document with TOOL. ENC is the document's true
# encoding, UTF8 a UTF-8 copy of it for the tools that read nothing else. quillet is never
# told the encoding: it finds it from the META declaration or the bytes.
tool_command() {
  local tool=$1 file=$2 enc=$3 utf8=$4
  case $tool in
    quillet) CMD=("$QUILLET_BIN" "$file") ;;
    quillet-old) CMD=("$OLD_BIN" "$file") ;;
    # -nometa: the UTF-8 copy still carries the original declaration.
    html2text) CMD=(html2text -nobs -utf8 -nometa "$utf8") ;;
    w3m) CMD=(w3m -dump -T text/html -I "$enc" -O UTF-8 "$file") ;;
    lynx) CMD=(lynx -dump -force_html "-assume_charset=$(mime_charset "$enc")"
               "-assume_local_charset=$(mime_charset "$enc")" -display_charset=utf-8 "$file") ;;
    # Debian's links knows none of the Japanese encodings, and elinks not ISO-2022-JP: both
    # read the UTF-8 copy, told to take it as UTF-8 whatever it declares.
    links) CMD=(links -dump -codepage utf-8 -html-assume-codepage utf-8 -html-hard-assume 1 "$utf8") ;;
    elinks) CMD=(elinks -no-home 1 -dump 1 -dump-charset UTF-8 -eval 'set document.codepage.assume = "utf-8"'
                 -eval 'set document.codepage.force_assumed = 1' "$utf8") ;;
    pandoc) CMD=(pandoc -f html -t plain "$utf8") ;;
    python-html2text) CMD=(/usr/bin/python3 -m html2text "$file" "$(python_codec "$enc")") ;;
    *) say "unknown tool $tool"; exit 2 ;;
  esac
}

# Runs CMD once, its output appended to OUT, and appends "wall_s cpu_s peak_kib exit_status"
# to TIMES. bench/runstat.c starts the tool itself and reads the clock right around it, so
# the figures hold the tool's own start, work and exit, and nothing of this script.
run_once() {
  local out=$1 times=$2 figures
  figures=$("$RUNSTAT" "$LIMIT" "$out" "${CMD[@]}" 2>>"$WORK/errors.log" </dev/null)
  echo "$figures" >>"$times"
  local rc=${figures##* }
  if ((rc != 0)); then printf '%s exit %d: %s\n' "${CMD[0]}" "$rc" "${CMD[*]: -1}" >>"$WORK/errors.log"; fi
}

# Runs TOOL over the documents of LIST (path, encoding, UTF-8 copy; tab-separated), one
# process per document, or in MODE batch all of them in one quillet run with joining on.
# Writes "wall_s cpu_s peak_kib documents failed timed_out" to RESULT and the text to OUT.
run_group() {
  local tool=$1 mode=$2 list=$3 result=$4 out=$5 times="$WORK/times" file enc utf8
  local files=() encodings=() copies=()
  : >"$out"
  : >"$times"
  while IFS=$'\t' read -r file enc utf8; do files+=("$file"); encodings+=("$enc"); copies+=("$utf8"); done <"$list"
  if [[ $mode == batch ]]; then
    CMD=("$QUILLET_BIN" "-I$WORK/join.ini" "${files[@]}")
    run_once "$out" "$times"
  else
    local i
    for ((i = 0; i < ${#files[@]}; i++)); do
      tool_command "$tool" "${files[i]}" "${encodings[i]}" "${copies[i]}"
      run_once "$out" "$times"
    done
  fi
  # A batch run stands for all its documents.
  awk -v n="${#files[@]}" -v batch="$([[ $mode == batch ]] && echo 1 || echo 0)" '
    { wall += $1; cpu += $2; if ($3 > rss) rss = $3
      if ($4 == 124) timedOut += batch ? n : 1; else if ($4 != 0) failed += batch ? n : 1 }
    END { printf "%.4f %.3f %d %d %d %d\n", wall, cpu, rss, n, failed, timedOut }' "$times" >"$result"
}

# ---------------------------------------------------------------------------------------
# Set-up

install_peers() {
  local missing=() tool
  for tool in "${PEERS[@]}"; do
    dpkg-query -W -f='${Status}' "${PACKAGE[$tool]}" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("${PACKAGE[$tool]}")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=""
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { say "cannot install ${missing[*]}: not root and no sudo"; return 0; }
    sudo=sudo
  fi
  say "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    say "apt-get could not install every package; missing tools are reported as such"
}

# The program that times one process; see bench/runstat.c.
build_runstat() {
  RUNSTAT="$WORK/runstat"
  if [[ ! -x $RUNSTAT || $root/bench/runstat.c -nt $RUNSTAT ]]; then
    cc -O2 -o "$RUNSTAT" "$root/bench/runstat.c" || { say "cannot build bench/runstat.c"; exit 1; }
  fi
}

build_quillet() {
  if [[ -n ${QUILLET:-} ]]; then
    QUILLET_BIN=$(realpath "$QUILLET")
  else
    local dir="$root/build-bench-compare"
    say "building quillet (Release) in $dir"
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUILLET_BENCH=OFF >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target quillet >/dev/null
    QUILLET_BIN="$dir/quillet"
  fi
  [[ -x $QUILLET_BIN ]] || { say "no quillet program at $QUILLET_BIN"; exit 1; }
  export QUILLET_BIN
}

# quillet reads its settings from a private folder (none there: defaults), and its
# single-instance lock lives in a private runtime folder, so a quillet the user runs
# meanwhile neither changes the figures nor makes a run fail. The runtime folder is on a
# memory file system when there is one, as a session's runtime folder is: the lock file is
# synced to disk, and on a busy disk that alone can double the time of a small page.
prepare_quillet_settings() {
  local run="$WORK/run"
  [[ -d /dev/shm && -w /dev/shm ]] && run="/dev/shm/quillet-compare-$(id -u)"
  mkdir -p "$WORK/config" "$run"
  chmod 700 "$run"
  export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$run"
  # Joining makes a batch run print every document, not only the last one.
  printf '\xef\xbb\xbf[Option]\r\nJoinText=1\r\n' >"$WORK/join.ini"
}

# Writes a UTF-8 copy of FILE (true encoding ENC) to DEST.
utf8_copy() {
  local file=$1 enc=$2 dest=$3
  mkdir -p "$(dirname "$dest")"
  case $enc in
    UTF-8 | US-ASCII) ln -sf "$file" "$dest"; return ;;
  esac
  iconv -f "$enc" -t UTF-8 "$file" >"$dest" 2>/dev/null && return
  say "iconv cannot convert $file from $enc strictly; dropping the bytes it cannot read"
  iconv -c -f "$enc" -t UTF-8 "$file" >"$dest" 2>/dev/null || true
}

# Appends the manifest's documents whose (folder, encoding) AWK condition holds to LIST.
corpus_list() {
  local condition=$1 list=$2 file enc
  : >"$list"
  while IFS=$'\t' read -r file enc; do
    utf8_copy "$corpus/$file" "$enc" "$WORK/utf8/$file"
    printf '%s\t%s\t%s\n' "$corpus/$file" "$enc" "$WORK/utf8/$file" >>"$list"
  done < <(awk -F'\t' -v OFS='\t' "NR > 1 && ($condition) { print \$1, \$2 }" "$corpus/manifest.tsv")
}

# Group keys in table order, with their captions.
DOC_GROUPS=()
declare -A CAPTION=()

add_group() { DOC_GROUPS+=("$1"); CAPTION[$1]=$2; }

# The awk conditions are awk code, meant to stay unexpanded.
# shellcheck disable=SC2016
prepare_inputs() {
  mkdir -p "$WORK/lists" "$WORK/out"
  if [[ -f $corpus/manifest.tsv ]]; then
    say "corpus at $corpus"
    corpus_list '$1 ~ /^real\/utf8-/ && ($2 == "UTF-8" || $2 == "US-ASCII")' "$WORK/lists/utf8.tsv"
    add_group utf8 "UTF-8 corpus"
    corpus_list '$2 == "Shift_JIS" || $2 == "EUC-JP" || $2 == "ISO-2022-JP"' "$WORK/lists/legacy.tsv"
    add_group legacy "legacy corpus"
    corpus_list '$1 == "real/large/bashref.en.html"' "$WORK/lists/large-en.tsv"
    add_group large-en "large en (bashref)"
    corpus_list '$1 == "real/large/developers-reference.ja.html"' "$WORK/lists/large-ja.tsv"
    add_group large-ja "large ja (devref)"
  else
    say "no corpus at $corpus: measuring the generated document only"
  fi
  local references="$WORK/references.html"
  [[ -s $references ]] || python3 "$root/bench/gen_pathological.py" reference-page "$references"
  printf '%s\tUTF-8\t%s\n' "$references" "$references" >"$WORK/lists/references.tsv"
  add_group references "references 2.9 MB"
  local gen="$WORK/generated-${GEN_MB}mb.html"
  if [[ ! -s $gen ]]; then
    say "generating a $GEN_MB MB document"
    python3 "$root/bench/gen_large_html.py" "$gen.part" "$GEN_MB" && mv "$gen.part" "$gen"
  fi
  printf '%s\tUTF-8\t%s\n' "$gen" "$gen" >"$WORK/lists/generated.tsv"
  add_group generated "generated $GEN_MB MB"
  prepare_stress_inputs
}

# The stress generator's large pages, one group each.
prepare_stress_inputs() {
  local dir="$WORK/stress" entry page enc key caption
  if [[ ! -s $dir/stress_charrefs.html ]]; then
    [[ -f $stress ]] || { say "no stress generator at $stress: its pages are left out"; return 0; }
    say "generating the stress pages"
    mkdir -p "$dir"
    python3 "$stress" "$dir" >/dev/null
  fi
  for entry in "stress-utf8 stress_big_mixed.utf8.html UTF-8 20 MB UTF-8 (stress)" \
               "stress-sjis stress_big_mixed.sjis.html Shift_JIS 17 MB Shift_JIS (stress)" \
               "stress-line stress_single_line.html UTF-8 10 MB single line (stress)" \
               "stress-refs stress_charrefs.html UTF-8 2.9 MB references (stress)"; do
    read -r key page enc caption <<<"$entry"
    utf8_copy "$dir/$page" "$enc" "$WORK/utf8/stress/$page"
    printf '%s\t%s\t%s\n' "$dir/$page" "$enc" "$WORK/utf8/stress/$page" >"$WORK/lists/$key.tsv"
    add_group "$key" "$caption"
  done
}

# ---------------------------------------------------------------------------------------
# Measuring

list_bytes() { cut -f1 "$1" | xargs -d '\n' stat -L -c %s | awk '{ s += $1 } END { print s + 0 }'; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", b - a }'; }

# One row of results.tsv: tool, group, files, input bytes, median wall s, median CPU s,
# largest peak RSS KiB, output bytes, note.
measure() {
  local tool=$1 mode=$2 group=$3
  local list="$WORK/lists/$group.tsv" result="$WORK/result"
  local out="$WORK/out/$tool-$mode-$group.txt" label=$tool
  [[ $mode == batch ]] && label="$tool (batch)"
  say "$label on ${CAPTION[$group]}"
  local walls=() cpus=() peak=0 note="" rep wall cpu rss total failed timed_out
  # One untimed run on the group's first document first, as a warm-up: the tool's program
  # and its libraries are then in the page cache, and this machine's memory in the state
  # runs leave it in, for every tool alike.
  head -n 1 "$list" >"$WORK/lists/warm-up.tsv"
  run_group "$tool" "$mode" "$WORK/lists/warm-up.tsv" "$result" "$WORK/out/warm-up.txt"
  for ((rep = 1; rep <= REPS; rep++)); do
    run_group "$tool" "$mode" "$list" "$result" "$out"
    read -r wall cpu rss total failed timed_out <"$result"
    walls+=("$wall")
    cpus+=("$cpu")
    ((rss > peak)) && peak=$rss
    if ((timed_out > 0)); then note="timed out (> $LIMIT s) on $timed_out of $total"; break; fi
    if ((failed > 0)); then note="failed on $failed of $total"; break; fi
  done
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "${CAPTION[$group]}" "$total" \
    "$(list_bytes "$list")" "$(printf '%s\n' "${walls[@]}" | median)" \
    "$(printf '%s\n' "${cpus[@]}" | median)" "$peak" "$(stat -c %s "$out")" "$note" >>"$WORK/results.tsv"
}

# The Python module is looked for in the system's Python, which the package installs into,
# not in whichever python3 comes first on PATH.
available() {
  case $1 in
    quillet) return 0 ;;
    quillet-old) [[ -n $OLD_COMMIT ]] ;;
    python-html2text) /usr/bin/python3 -c 'import html2text' 2>/dev/null ;;
    *) command -v "$1" >/dev/null ;;
  esac
}

measure_all() {
  : >"$WORK/results.tsv"
  : >"$WORK/errors.log"
  local group tool
  for group in "${DOC_GROUPS[@]}"; do
    for tool in quillet quillet-old "${PEERS[@]}"; do
      [[ $tool == quillet-old && -z $OLD_COMMIT ]] && continue
      if available "$tool"; then
        measure "$tool" each "$group"
      else
        printf '%s\t%s\t\t\t\t\t\t\tnot installed\n' "$tool" "${CAPTION[$group]}" >>"$WORK/results.tsv"
      fi
    done
    if (($(wc -l <"$WORK/lists/$group.tsv") > 1)); then measure quillet batch "$group"; fi
  done
}

# Median and fastest wall time in ms of SMALL_RUNS conversions of one page, per process.
small_page() {
  local tool=$1 page=$2 runs=() i wall cpu rss rc
  for ((i = 0; i < SMALL_RUNS; i++)); do
    if [[ $tool == quillet-startup ]]; then CMD=("$QUILLET_BIN"); else tool_command "$tool" "$page" UTF-8 "$page"; fi
    read -r wall cpu rss rc < <("$RUNSTAT" "$LIMIT" /dev/null "${CMD[@]}" 2>/dev/null </dev/null)
    # Without inputs quillet stops with status 2 once it has started: that is the point.
    if ((rc != 0)) && ! [[ $tool == quillet-startup && $rc == 2 ]]; then
      printf '%s\t\t\tfailed (exit %d)\n' "$tool" "$rc"; return
    fi
    runs+=("$(awk -v s="$wall" 'BEGIN { print s * 1000 }')")
  done
  printf '%s\t%.1f\t%.1f\t\n' "$tool" "$(printf '%s\n' "${runs[@]}" | median)" \
    "$(printf '%s\n' "${runs[@]}" | sort -g | head -1)"
}

measure_small_page() {
  local page="$root/samples/sample.html" tool
  : >"$WORK/small.tsv"
  say "small page: $SMALL_RUNS runs of each tool on $page"
  for tool in quillet quillet-startup "${PEERS[@]}"; do
    available "${tool%-startup}" && small_page "$tool" "$page" >>"$WORK/small.tsv"
  done
  SMALL_PAGE_BYTES=$(stat -c %s "$page")
}

# ---------------------------------------------------------------------------------------
# Report

print_report() {
  echo "## Throughput and memory"
  echo
  echo "One process per document unless marked batch; wall time is the median of $REPS runs"
  echo "of the group, each the sum of its processes' times, read right around each process"
  echo "(bench/runstat.c starts them), after one untimed run of the tool on the group's first"
  echo "document. MB = 10^6 bytes of input; peak memory is the largest resident set of one"
  echo "process."
  echo "\"vs fastest peer\" divides the tool's MB/s by the best MB/s of the other tools on the"
  echo "same group: above 1 is faster than every peer."
  [[ -n $OLD_COMMIT ]] && echo "quillet-old is a Release build of $OLD_COMMIT."
  echo
  awk -F'\t' '
    { rows[NR] = $0; tool[NR] = $1; group[NR] = $2; wall[NR] = $5; bytes[NR] = $4; note[NR] = $9
      ok[NR] = ($5 != "" && $9 == "")
      if (ok[NR] && wall[NR] > 0) rate[NR] = bytes[NR] / 1e6 / wall[NR]
      if (ok[NR] && tool[NR] !~ /^quillet/ && rate[NR] > best[group[NR]]) best[group[NR]] = rate[NR] }
    END {
      print "| tool | group | files | input MB | wall s | MB/s | CPU s | peak MB | output MB | vs fastest peer | notes |"
      print "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|"
      for (i = 1; i <= NR; i++) {
        split(rows[i], f, "\t")
        if (f[5] == "") { printf "| %s | %s | | | | | | | | | %s |\n", f[1], f[2], f[9]; continue }
        speed = ok[i] ? sprintf("%.2f", rate[i]) : "—"
        ratio = (ok[i] && best[group[i]] > 0) ? sprintf("%.2f", rate[i] / best[group[i]]) : "—"
        wall_text = ok[i] ? sprintf("%.3f", f[5]) : "—"
        printf "| %s | %s | %d | %.2f | %s | %s | %.3f | %.1f | %.2f | %s | %s |\n", f[1], f[2], f[3],
               f[4] / 1e6, wall_text, speed, f[6], f[7] * 1024 / 1e6, f[8] / 1e6, ratio, f[9]
      }
    }' "$WORK/results.tsv"
  echo
  echo "How each tool gets the encoding: quillet finds it itself (META or bytes); w3m -I,"
  echo "lynx -assume_charset/-assume_local_charset, Python html2text its encoding argument;"
  echo "pandoc, html2text, links and elinks read UTF-8 copies made with iconv before the runs"
  echo "(not timed). Tool options: html2text -nobs -utf8 -nometa; w3m -dump -T text/html -O UTF-8;"
  echo "lynx -dump -force_html; links -dump -codepage utf-8 -html-assume-codepage utf-8"
  echo "-html-hard-assume 1; elinks -no-home 1 -dump 1 -dump-charset UTF-8 with the assumed"
  echo "codepage forced to UTF-8; pandoc -f html -t plain; /usr/bin/python3 -m html2text. A run is stopped"
  echo "after $LIMIT s; stderr of failed runs is in $WORK/errors.log."
  echo
  echo "## One small page ($SMALL_PAGE_BYTES bytes, samples/sample.html), $SMALL_RUNS runs"
  echo
  echo "| tool | median ms | fastest ms | notes |"
  echo "|---|---:|---:|---|"
  awk -F'\t' '{
      name = ($1 == "quillet-startup") ? "quillet, no input (start-up and exit only)" : $1
      printf "| %s | %s | %s | %s |\n", name, $2, $3, $4 }' "$WORK/small.tsv"
}

main() {
  mkdir -p "$WORK"
  install_peers
  build_runstat
  build_quillet
  [[ -n $OLD_COMMIT ]] && build_old_quillet "$OLD_COMMIT"
  prepare_quillet_settings
  prepare_inputs
  measure_all
  measure_small_page
  print_report | tee "$WORK/report.md"
  say "report written to $WORK/report.md"
}

main "$@"
