#!/usr/bin/env bash
# Starts the window under Xvfb with the accessibility bus on, and lists every control of the
# five tabs with its role and the name a screen reader announces (scripts/accessibility-check.py).
# Needs Debian's xvfb, openbox, at-spi2-core, dbus and python3-pyatspi.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cmake --build build --target quillet quillet-window >/dev/null
exec dbus-run-session -- bash -c '
  set -euo pipefail
  work=$(mktemp -d)
  display=${XVFB_DISPLAY:-:$(( 200 + RANDOM % 100 ))}
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
  export DISPLAY=$display
  sleep 1
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & bus=$!
  sleep 1
  XDG_CONFIG_HOME=$work QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 build/quillet >/dev/null 2>&1 & window=$!
  status=0
  /usr/bin/python3 scripts/accessibility-check.py || status=$?
  kill $window $bus $xvfb 2>/dev/null || true
  rm -rf "$work"
  exit $status
'
