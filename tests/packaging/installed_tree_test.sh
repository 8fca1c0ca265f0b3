#!/usr/bin/env bash
# Installs the build into a staging folder, as `cmake --install` lays it out on a user's
# system, and checks the tree: every file in its place, the desktop file, the metainfo and
# the manual page accepted by their validators, and the installed program converting the
# sample and finding its own help manual rather than the source tree's.
#
#   installed_tree_test.sh BUILD_DIR SOURCE_DIR HAS_WINDOW
#
# HAS_WINDOW is 1 when the build has the window's executable, which must then be installed.
set -uo pipefail

build=$1
source=$2
has_window=$3

stage=$(mktemp -d "${TMPDIR:-/tmp}/quillet-installed.XXXXXX")
trap 'rm -rf "$stage"' EXIT
prefix=/opt/quillet-test
root=$stage$prefix
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a command; its output is shown only when it fails.
check() {
  local what=$1
  shift
  local output
  if output=$("$@" 2>&1); then
    echo "ok: $what"
  else
    fail "$what"
    echo "$output" >&2
  fi
}

if ! DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$stage/install.log" 2>&1; then
  cat "$stage/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

# --- The files -------------------------------------------------------------------------------
expected=(
  bin/quillet
  share/applications/quillet.desktop
  share/metainfo/quillet.metainfo.xml
  share/man/man1/quillet.1.gz
  share/bash-completion/completions/quillet
  share/icons/hicolor/scalable/apps/quillet.svg
  share/doc/quillet/copyright
  share/doc/quillet/changelog.gz
  share/doc/quillet/examples/markdown.ini
)
for page in index input-output conversion replacement header-footer other-settings tool-menu; do
  expected+=("share/quillet/help/$page.html")
done
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/quillet.png")
done
[ "$has_window" = 1 ] && expected+=(libexec/quillet/quillet-window)
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "not installed: $file"
done
[ -x "$root/bin/quillet" ] || fail "bin/quillet is not executable"
if [ "$has_window" = 1 ] && [ ! -x "$root/libexec/quillet/quillet-window" ]; then
  fail "libexec/quillet/quillet-window is not executable"
fi
echo "ok: ${#expected[@]} files in place"

# Each PNG holds the size its folder names (width and height in the IHDR chunk).
for size in "${sizes[@]}"; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/quillet.png
  [ -f "$png" ] || continue
  actual=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$actual" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $actual"
done

# --- The validators ----------------------------------------------------------------------------
check "desktop-file-validate" desktop-file-validate "$root/share/applications/quillet.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$root/share/metainfo/quillet.metainfo.xml"
check "lexgrog reads the manual page" lexgrog "$root/share/man/man1/quillet.1.gz"
# man -l formats the page; groff's warnings (bad requests, lines it cannot fit) go to stderr.
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/quillet.1.gz" 2>&1 >/dev/null)
if [ -n "$man_warnings" ]; then
  fail "man -l warns"
  echo "$man_warnings" >&2
else
  echo "ok: man -l formats the page without a warning"
fi
check "the completion is valid bash" bash -n "$root/share/bash-completion/completions/quillet"

# --- The installed program -------------------------------------------------------------------
mkdir -p "$stage/config" "$stage/home" && mkdir -m 700 "$stage/runtime"
run() {
  env XDG_CONFIG_HOME="$stage/config" XDG_RUNTIME_DIR="$stage/runtime" HOME="$stage/home" "$root/bin/quillet" "$@"
}

if output=$(run "$source/samples/sample.html" 2>&1) && grep -q "Quillet へようこそ" <<<"$output"; then
  echo "ok: the installed program converts the sample"
else
  fail "the installed program does not convert the sample"
  echo "$output" >&2
fi

if output=$(run - <"$source/samples/sample-sjis.html" 2>&1) && [ -n "$output" ]; then
  echo "ok: the installed program converts standard input"
else
  fail "the installed program does not convert standard input"
  echo "$output" >&2
fi

version=$(run --version)
[[ $version == "quillet "[0-9]* ]] || fail "--version says: $version"

# The help manual is found beside the installed program, not in the source tree.
help_page=$(run --help | sed -n 's/^ヘルプ: //p')
if [ -n "$help_page" ] && [ "$(realpath -m "$help_page")" = "$(realpath -m "$root/share/quillet/help/index.html")" ]; then
  echo "ok: the installed program finds its help manual"
else
  fail "the installed program's help manual is \"$help_page\""
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the installed tree is complete"
