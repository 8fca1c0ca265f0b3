#!/usr/bin/env bash
# Pictures of the window for the README and the help manual: starts the real program under
# Xvfb with a window manager, as a person would meet it, and saves each tab in normal mode, the
# compact mode and the preview of Markdown beside the conversion tab into docs/images/, at
# 96 DPI and at 1.5 times the scale ("-1.5x" before ".png"). The normal-mode pictures are also
# copied into help/images/.
#   scripts/screenshots.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# What only the pictures need: a virtual display, a window manager, input and capture tools.
# The Japanese font comes with install-deps.sh.
need=(xvfb openbox xdotool imagemagick x11-utils)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
bash scripts/install-deps.sh
# An existing build folder keeps its build type.
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target quillet quillet-window >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# XVFB_DISPLAY picks the display number (":18"), so that runs side by side do not collide.
display=${XVFB_DISPLAY:-:$(( 90 + RANDOM % 100 ))}
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

mkdir -p docs/images help/images

# A settings file that leaves the job not ready (no output folder yet), so that the window
# opens with the sample pages in its list; and a rule, a header and a footer to show.
cat > "$work/shots.ini" <<'INI'
[Option]
Destination=2
InsertHead=1
InsertFoot=1
FootText="\r\n$LINE1\r\n$FNAME ($DTIME)"
[Replace]
FromStr1="/colou?r/"
ToStr1="color"
Enabled1=1
FromStr2="（株）"
ToStr2="株式会社"
Enabled2=1
FromStr3=" "
ToStr3=" "
Enabled3=0
INI

# start_window SCALE NAME ARGS...: starts the program at the scale with a settings folder of its
# own (NAME), moves its window to the same place and sets `pid` and `window`.
start_window() {
  local scale=$1 name=$2
  shift 2
  local config="$work/config-$name" runtime="$work/runtime-$name"
  mkdir -p "$config" "$runtime"
  chmod 700 "$runtime"
  XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$runtime QT_SCALE_FACTOR=$scale build/quillet "$@" >/dev/null 2>&1 &
  pid=$!
  pids+=($pid)
  window=$(xdotool search --sync --class quillet | head -1)
  xdotool windowmove "$window" 40 40
  sleep 1.5
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
}

close_window() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# shoot SCALE SUFFIX: every tab, then the compact mode.
shoot() {
  local scale=$1 suffix=$2
  start_window "$scale" "tabs$suffix" "-I$work/shots.ini" samples/sample.html samples/sample-sjis.html \
    samples/sample-eucjp-nometa.html
  local names=(input-output conversion replacement header-footer other-settings)
  for i in 0 1 2 3 4; do
    [ "$i" -gt 0 ] && xdotool key --window "$window" ctrl+Tab
    sleep 0.7
    import -window "$window" "docs/images/tab-${names[$i]}$suffix.png"
  done
  xdotool key --window "$window" ctrl+Tab  # back to the first tab
  sleep 0.3
  # The mode switch sits at the right end of the tab strip.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $(( WIDTH - $(awk "BEGIN{print int(12*$scale)}") )) \
    "$(awk "BEGIN{print int(11*$scale)}")" click 1
  sleep 1
  import -window "$window" "docs/images/compact$suffix.png"
  # Back to normal mode before closing, so the next start opens in normal mode.
  xdotool mousemove --window "$window" 1 1
  close_window
}

# The Markdown preset with an output folder, so that the window opens with the sample page.
sed '/^\[Option\]/a Destination=2' samples/markdown.ini > "$work/markdown-shots.ini"

# shoot_preview SCALE SUFFIX: the conversion tab with the preview (Ctrl+P) of a Markdown output.
shoot_preview() {
  local scale=$1 suffix=$2
  start_window "$scale" "preview$suffix" "-I$work/markdown-shots.ini" samples/sample.html
  xdotool key --window "$window" ctrl+Tab
  sleep 0.5
  xdotool key --window "$window" ctrl+p
  sleep 2
  import -window "$window" "docs/images/preview$suffix.png"
  close_window
}

shoot 1 ""
shoot 1.5 "-1.5x"
shoot_preview 1 ""
shoot_preview 1.5 "-1.5x"
for name in input-output conversion replacement header-footer other-settings; do
  cp "docs/images/tab-$name.png" help/images/
done
cp docs/images/compact.png docs/images/preview.png help/images/
echo "screenshots: docs/images/ and help/images/"
