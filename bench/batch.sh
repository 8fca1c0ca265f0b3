#!/usr/bin/env bash
# Many documents: the shared corpus repeated under distinct names (30 copies, 10,170
# documents) converted into a folder of text files
#   - by one quillet job, with one worker and with all of them (and with BASE, an older
#     quillet, for the same job side by side),
#   - one process per document: quillet, and `links -dump`, in a shell loop,
#   - through GNU parallel with as many jobs as cores: `links -dump`, `quillet --batch` given
#     each file, and `quillet --batch -` reading it on standard input,
# and the peak memory of one job over a list of 100,000 entries. Run by hand; it takes
# several minutes, mostly for the runs of one process per document.
#
#   bench/batch.sh
#
# Prints a Markdown table: wall time, documents per second, CPU time, peak memory of the
# largest process, and the speed against `links -dump` one process per document.
#
# Environment: COPIES (copies of the corpus; default 30), ENTRIES (entries of the long list;
# default 100000), LIMIT (seconds allowed to one run; default 1800), WORK (scratch folder;
# default /tmp/quillet-batch), QUILLET (a quillet program to measure instead of building
# one), BASE (an older quillet program to measure beside it), CORPUS (the shared corpus;
# default ../shared/corpus beside the repository).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="${CORPUS:-$root/../shared/corpus}"
export LC_ALL=C.UTF-8
export LIMIT=${LIMIT:-1800}
export WORK=${WORK:-/tmp/quillet-batch}
COPIES=${COPIES:-30}
ENTRIES=${ENTRIES:-100000}
CORES=$(nproc)

# shellcheck source=bench/bench_common.sh
source "$root/bench/bench_common.sh"
say() { printf 'batch: %s\n' "$*" >&2; }

[[ -f $corpus/manifest.tsv ]] || { say "no corpus at $corpus (set CORPUS)"; exit 2; }
for tool in links parallel iconv; do
  command -v "$tool" >/dev/null || { say "$tool is missing (apt-get install links parallel)"; exit 2; }
done
mkdir -p "$WORK"
build_tools
: >"$WORK/errors.log"

# ---------------------------------------------------------------------------------------
# The documents: COPIES symbolic links to each corpus page, named NN-<its path>.html, and
# the same to a UTF-8 copy of it for links, which knows none of the Japanese encodings and
# is told to read UTF-8.

make_batch() {
  local batch="$WORK/batch" utf8="$WORK/batch-utf8" copies="$WORK/utf8" file enc name
  rm -rf "$batch" "$utf8" "$copies"
  mkdir -p "$batch" "$utf8" "$copies"
  while IFS=$'\t' read -r file enc _; do
    [[ $file == *.html ]] || continue
    name=${file//\//_}
    iconv -f "$enc" -t UTF-8 "$corpus/$file" >"$copies/$name" 2>/dev/null || cp "$corpus/$file" "$copies/$name"
    printf '%s\t%s\n' "$corpus/$file" "$name"
  done < <(tail -n +2 "$corpus/manifest.tsv") >"$WORK/pages.tsv"
  # Thousands of links: one process makes them all.
  python3 - "$WORK/pages.tsv" "$batch" "$utf8" "$copies" "$COPIES" <<'EOF'
import os, sys
pages, batch, utf8, copies, count = sys.argv[1:6]
for line in open(pages, encoding="utf-8"):
    source, name = line.rstrip("\n").split("\t")
    for k in range(int(count)):
        os.symlink(source, os.path.join(batch, "%02d-%s" % (k, name)))
        os.symlink(os.path.join(copies, name), os.path.join(utf8, "%02d-%s" % (k, name)))
EOF
  DOCUMENTS=$(find "$batch" -name '*.html' | wc -l)
}

# ENTRIES links for the long list, round the 50 smallest corpus pages: the list's length is
# what is measured, not the text it holds.
make_long_list() {
  local list="$WORK/list"
  rm -rf "$list"
  mkdir -p "$list"
  find -L "$WORK/batch" -name '00-*.html' -printf '%s %p\n' | sort -n | head -50 | cut -d' ' -f2- |
    python3 -c '
import os, sys
files = [line.rstrip("\n") for line in sys.stdin]
for i in range(int(sys.argv[2])):
    os.symlink(files[i % len(files)], os.path.join(sys.argv[1], "%d.html" % i))
' "$list" "$ENTRIES"
}

# ---------------------------------------------------------------------------------------
# One measurement: RUN label command... ; the command's figures go to RESULTS.

RESULTS="$WORK/results"
run() {
  local label=$1 figures
  shift
  rm -rf "$WORK/out"
  mkdir -p "$WORK/out"
  say "$label"
  figures=$("$RUNSTAT" "$LIMIT" /dev/null "$@" 2>>"$WORK/errors.log" </dev/null)
  local outputs
  outputs=$(find "$WORK/out" -type f | wc -l)
  printf '%s\t%s %s\n' "$label" "$figures" "$outputs" >>"$RESULTS"
}

make_batch
say "$DOCUMENTS documents; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$RESULTS"
B="$WORK/batch" U="$WORK/batch-utf8" O="$WORK/out"
export B U O QUILLET_BIN

run "quillet, one job, 1 worker" "$QUILLET_BIN" -j1 "-O$O/x.txt" "$B"
run "quillet, one job, $CORES workers" "$QUILLET_BIN" "-j$CORES" "-O$O/x.txt" "$B"
if [[ -n ${BASE:-} ]]; then
  run "older quillet ($(basename "$(dirname "$(realpath "$BASE")")")), one job" "$(realpath "$BASE")" "-O$O/x.txt" "$B"
fi
# The same job without files (the texts to standard output, of which only the last is
# written): the conversion alone, without the disk's waits.
run "quillet, one job to standard output, 1 worker" "$QUILLET_BIN" -j1 "$B"
run "quillet, one job to standard output, $CORES workers" "$QUILLET_BIN" "-j$CORES" "$B"
run "quillet, one process per document" bash -c 'for f in "$B"/*.html; do n=${f##*/}; "$QUILLET_BIN" "-O$O/${n%.html}.txt" "$f"; done'
run "links -dump, one process per document" bash -c \
  'for f in "$U"/*.html; do n=${f##*/}; links -dump -codepage utf-8 -html-assume-codepage utf-8 -html-hard-assume 1 "$f" >"$O/${n%.html}.txt"; done'
run "parallel -j$CORES links -dump" bash -c "find \"\$U\" -name '*.html' -print0 | parallel -0 -j$CORES \
  'links -dump -codepage utf-8 -html-assume-codepage utf-8 -html-hard-assume 1 {} > \$O/{/.}.txt'"
run "parallel -j$CORES quillet --batch" bash -c "find \"\$B\" -name '*.html' -print0 | parallel -0 -j$CORES \
  '\$QUILLET_BIN --batch -O\$O/{/.}.txt {}'"
run "parallel -j$CORES quillet --batch -" bash -c "find \"\$B\" -name '*.html' -print0 | parallel -0 -j$CORES \
  '\$QUILLET_BIN --batch - < {} > \$O/{/.}.txt'"

make_long_list
# The long list's texts go to standard output, where only the last one is written: the
# figure is the memory of the job, not of 100,000 files.
L="$WORK/list"
run "quillet, $ENTRIES entries, 1 worker" "$QUILLET_BIN" -j1 "$L"
run "quillet, $ENTRIES entries, $CORES workers" "$QUILLET_BIN" "-j$CORES" "$L"
if [[ -n ${BASE:-} ]]; then run "older quillet, $ENTRIES entries" "$(realpath "$BASE")" "$L"; fi
say "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# ---------------------------------------------------------------------------------------
# The table.

awk -F'\t' -v docs="$DOCUMENTS" -v entries="$ENTRIES" '
  { split($2, f, " "); label[NR] = $1; wall[NR] = f[1]; cpu[NR] = f[2]; rss[NR] = f[3]; rc[NR] = f[4]; outs[NR] = f[5]
    if ($1 ~ /^links -dump, one process/) links = f[1] }
  END {
    print "| run | documents | wall | documents/s | CPU | peak (largest process) | vs links per document |"
    print "|---|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i <= NR; i++) {
      n = label[i] ~ /entries/ ? entries : docs
      speed = (label[i] ~ /entries/ || links == "") ? "" : sprintf("%.1f×", links / wall[i])
      note = rc[i] != 0 ? sprintf(" (status %d)", rc[i]) : ""
      printf "| %s%s | %d | %.1f s | %.0f | %.1f s | %.1f MB | %s |\n", label[i], note, n, wall[i], n / wall[i], cpu[i], rss[i] / 1024, speed
    }
  }' "$RESULTS"
[[ -s $WORK/errors.log ]] && say "messages of the runs: $WORK/errors.log ($(wc -l <"$WORK/errors.log") lines)"
exit 0
