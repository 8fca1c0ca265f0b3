#!/usr/bin/env bash
# Builds the Debian package quillet_<version>_amd64.deb at the top of the repository with
# CPack: a Release build for the prefix /usr, without tests or benchmarks, its library
# dependencies found by dpkg-shlibdeps.
#
#   scripts/package.sh           build the package
#   scripts/package.sh --lint    build it, then check it with lintian
#
# Install it with `sudo apt-get install ./quillet_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."

lint=0
[ "${1-}" = "--lint" ] && lint=1

bash scripts/install-deps.sh
# The package build's own tools, which the tests do not need: dpkg-shlibdeps (dpkg-dev),
# and file, with which CPack finds the executables to give it.
tools=(dpkg-dev file)
[ "$lint" = 1 ] && tools+=(lintian)
missing=()
for tool in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$tool" 2>/dev/null | grep -q "install ok installed" || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "package: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's hardening for programs it ships: checked buffer functions, and relocations made
# read-only once the program is loaded. Neither touches the conversion's inner loops.
build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUILLET_TESTS=OFF -DQUILLET_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/package/quillet_*.deb
(cd "$build" && cpack -B package >/dev/null)
deb=$(ls "$build"/package/quillet_*.deb)
mv -f "$deb" .
deb=$(basename "$deb")
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Installed-Size\):/  \1:/p'

if [ "$lint" = 1 ]; then
  # Errors fail the build; warnings are shown (the README says which ones are expected).
  lintian --fail-on error --info "$deb"
fi
