#!/usr/bin/env bash
# Runs the commands of the README's section "Many documents, many machines" exactly as they
# are written, on a tree of pages in three encodings with blanks, quotes and Japanese in
# their names, and checks the mirror tree of texts each command makes against the program
# run by hand on every page. In the command for several machines, ssh is a stand-in that
# runs each host on this machine, in a home folder of its own.
#
#   readme_parallel_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
for tool in parallel rsync perl; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-readme-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" bin
mkdir -m 700 "$XDG_RUNTIME_DIR"
export PATH="$build:$work/bin:$PATH"
unset DISPLAY WAYLAND_DISPLAY

# ssh [OPTIONS] HOST [OPTIONS] [--] COMMAND...: the command runs on this machine, in the home
# folder of HOST, through the login shell as sshd runs it, with SHELL and HOME set as sshd sets
# them (parallel's remote wrapper starts the command through $SHELL; the test's own
# environment, a CI runner's for one, need not have it).
cat >bin/ssh-stand-in <<'EOF'
#!/bin/sh
host=
while [ $# -gt 0 ]; do
  case $1 in
    --) shift; break ;;
    -[bcDEeFIiJLlmOopQRSWw]) shift 2 ;;
    -*) shift ;;
    *) if [ -z "$host" ]; then host=$1; shift; else break; fi ;;
  esac
done
shell=$(getent passwd "$(id -u)" | cut -d: -f7)
[ -x "$shell" ] || shell=/bin/sh
mkdir -p "$REMOTES/$host" && cd "$REMOTES/$host" && HOME=$PWD SHELL=$shell exec "$shell" -c "$*"
EOF
chmod +x bin/ssh-stand-in
export PARALLEL_SSH="$work/bin/ssh-stand-in" REMOTES="$work/remotes"

# The pages.
pages=("site/sample.html" "site/shift jis/sample-sjis.html" "site/日本語 フォルダー/it's \"quoted\".html"
       "site/deep/er/euc page.html")
install -D "$source/samples/sample.html" "${pages[0]}"
install -D "$source/samples/sample-sjis.html" "${pages[1]}"
install -D "$source/samples/sample.html" "${pages[2]}"
install -D "$source/samples/sample-eucjp-nometa.html" "${pages[3]}"
for i in $(seq 1 12); do
  pages+=("site/many/page $i.html")
  install -D "$source/samples/sample-sjis.html" "${pages[-1]}"
done

# The commands: every ```sh block of the section, one file each.
awk '
  /^## / { inside = ($0 == "## Many documents, many machines") }
  inside && /^```sh$/ { block++; file = sprintf("block-%d.sh", block); next }
  inside && /^```$/ && file != "" { close(file); file = ""; next }
  file != "" { print > file }
' "$source/README.md"
blocks=(block-*.sh)
if [ "${#blocks[@]}" -ne 3 ]; then
  echo "FAIL: expected three commands in the README's section, found ${#blocks[@]}" >&2
  exit 1
fi

failures=0
for block in "${blocks[@]}"; do
  rm -rf text expected
  block_failed=0
  if ! bash -e "$block" >"$block.out" 2>&1; then
    echo "FAIL: $block ended with an error:" >&2
    cat "$block" "$block.out" >&2
    failures=$((failures + 1))
    continue
  fi
  for page in "${pages[@]}"; do
    text="text/${page%.html}.txt" want="expected/${page%.html}.txt"
    mkdir -p "$(dirname "$want")"
    if grep -q -- ' - < {}' "$block"; then
      quillet --batch - <"$page" >"$want"
    else
      quillet --batch "-O$want" "$page"
    fi
    if [ ! -s "$want" ] || ! cmp -s "$text" "$want"; then
      echo "FAIL: $block: $text differs from the program's own output for $page" >&2
      failures=$((failures + 1))
      block_failed=1
    fi
  done
  extra=$(find text -type f | wc -l)
  if [ "$extra" -ne "${#pages[@]}" ]; then
    echo "FAIL: $block wrote $extra files for ${#pages[@]} pages" >&2
    failures=$((failures + 1))
    block_failed=1
  fi
  if [ "$block_failed" -ne 0 ]; then
    echo "what $block printed (it ended with status 0):" >&2
    tail -40 "$block.out" | sed 's/^/  /' >&2
  fi
  echo "ok: $(grep -v '^#' "$block" | tr -d '\\' | tr -s ' \n' ' ')"
done

# The other "machines" did part of the work, and kept nothing of it.
if [ ! -d remotes/alpha ] || [ ! -d remotes/beta ]; then
  echo "FAIL: the command for several machines never used alpha and beta" >&2
  failures=$((failures + 1))
fi
left=$(find remotes -type f \( -name '*.html' -o -name '*.txt' -o -name '$$~DOWLD*' \) 2>/dev/null | wc -l)
if [ "$left" -ne 0 ]; then
  echo "FAIL: $left files stayed on the other machines" >&2
  failures=$((failures + 1))
fi
if [ -n "$(find "$XDG_CONFIG_HOME" -name '$$~DOWLD*')" ]; then
  echo "FAIL: a download file stayed behind" >&2
  failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "every command of the README's section ran as written"
