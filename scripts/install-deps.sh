#!/usr/bin/env bash
# Installs the Debian packages Quillet needs to build, test and benchmark.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
  cmake g++ make pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libpcre2-dev
  libcurl4-openssl-dev
  # ICU: headers for the line iterator that breaks lines by words (opened at run time).
  libicu-dev
  # Markdown rendered as a reader sees it (tests and bench/markdown_fidelity.py): CommonMark,
  # GitHub Flavored Markdown's tables, and pages read as a browser reads them.
  cmark cmark-gfm python3-html5lib
  qt6-base-dev
  # The window: its X11 class set through xcb, and a Japanese font for its texts.
  libxcb1-dev fonts-ipafont-gothic
  # The installed-tree and completion tests: validators, the manual-page reader, bash's helpers.
  desktop-file-utils appstream man-db bash-completion
  clang-14 libclang-rt-14-dev llvm-14
  # The README's examples of many documents on many machines, run by a test: GNU parallel,
  # and rsync, which carries pages to other machines and their texts back.
  parallel rsync
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "install-deps: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
