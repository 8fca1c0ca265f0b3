#!/usr/bin/env bash
# Completes quillet command lines the way bash does, with bash-completion's helpers loaded,
# and checks what is offered: settings files after -I, any path after -O, HTML files,
# Internet shortcuts and folders as inputs.
#
#   completion_test.sh COMPLETION_FILE
set -uo pipefail

completion=$(realpath "$1")
helpers=/usr/share/bash-completion/bash_completion
if [ ! -f "$helpers" ]; then
  echo "FAIL: bash-completion is not installed ($helpers)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir docs "my docs"
touch page.html PAGE.HTM old.shtml link.url notes.txt settings.ini Old.INI "my page.html" docs/a.html

# bash-completion expects an interactive shell's settings; its helpers tolerate being run
# outside a real completion, which is how they are called here.
# shellcheck disable=SC1090
source "$helpers"
# shellcheck disable=SC1090
source "$completion"

failures=0

# The completions of a command line whose last word is being completed, sorted, one a line.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _quillet quillet "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

expect() {
  local expected=$1
  shift
  local actual
  actual=$(complete_words quillet "$@")
  if [ "$actual" = "$(printf '%b' "$expected" | LC_ALL=C sort)" ]; then
    echo "ok: quillet $*"
  else
    echo "FAIL: quillet $*" >&2
    echo "  expected: $(printf '%b' "$expected" | LC_ALL=C sort | tr '\n' '|')" >&2
    echo "  actual:   $(tr '\n' '|' <<<"$actual")" >&2
    failures=$((failures + 1))
  fi
}

expect 'PAGE.HTM\ndocs\nlink.url\nmy docs\nmy page.html\nold.shtml\npage.html' ''
expect 'page.html' 'pa'
expect 'docs/a.html' 'docs/'
expect '-IOld.INI\n-Idocs/\n-Imy docs/\n-Isettings.ini' '-I'
expect '-isettings.ini' '-ise'
expect '-OOld.INI\n-OPAGE.HTM\n-Odocs/\n-Olink.url\n-Omy docs/\n-Omy page.html\n-Onotes.txt\n-Oold.shtml\n-Opage.html\n-Osettings.ini' '-O'
expect '-Onotes.txt' '-Ono'
expect '--batch\n--help\n--markdown\n--version' '--'
expect '--markdown' '--m'
expect '--version' '--v'
expect '--batch' '--b'
expect '-I\n-O\n-j\n-\n--batch\n--markdown\n--help\n--version' '-'
expect '' '-x'
expect '' -j ''
expect 'page.html' -j 4 'pa'

if [ "$failures" -gt 0 ]; then
  echo "$failures completion(s) wrong" >&2
  exit 1
fi
echo "every completion as expected"
