#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it on this desktop. With no display at
# all (neither DISPLAY nor WAYLAND_DISPLAY), it says so, runs the program on a virtual X server
# of its own instead, saves the finished window as a PNG, closes the window as a window manager
# would and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  install_missing_packages "${RUN_PACKAGES[@]}"
  build_release
  exec build/release/ovalith
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running Ovalith on a" \
  "virtual X server of its own."
install_missing_packages "${RUN_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}"
build_release
g++ -O2 -o build/release/wm-close scripts/wm-close.cpp -lX11
work=$(mktemp -d)
start_xvfb
build/release/ovalith &
program=$!
trap 'kill "$program" "$XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
await_window
window=$(xwininfo -name Ovalith | awk '/Window id:/ { print $4 }')

# The finished trace is the picture in docs/ovalith.png, pixel for pixel. The trace takes about
# 7.5 s; the ceiling leaves room for a machine many times slower.
convert docs/ovalith.png -depth 8 "rgb:$work/finished.rgb"
started=$SECONDS
until timeout -s KILL 20 import -window "$window" -depth 8 "rgb:$work/shown.rgb" 2>/dev/null &&
  cmp -s "$work/shown.rgb" "$work/finished.rgb"; do
  if ! kill -0 "$program" 2>/dev/null || [ $((SECONDS - started)) -ge 300 ]; then
    echo "The window never showed the finished picture." >&2
    exit 1
  fi
  sleep 0.2
done
mkdir -p build/screenshots
picture=$PWD/build/screenshots/ovalith.png
timeout -s KILL 20 import -window "$window" "$picture"
echo "The finished window is saved as $picture"

build/release/wm-close "$window"
status=0
wait "$program" || status=$?
trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
echo "Closed the window as a window manager would; Ovalith exited with status $status."
exit "$status"
