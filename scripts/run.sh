#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it on this desktop. With no display at
# all (neither DISPLAY nor WAYLAND_DISPLAY), it says so, runs the program on a virtual X server
# of its own instead, saves the finished window as a PNG, closes the window as a window manager
# would and exits 0. It builds into build/ of the source tree, or into OVALITH_BUILD_DIR when
# that is set.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/lib/xdisplay.sh
build=${OVALITH_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  install_missing_packages "${RUN_PACKAGES[@]}"
  build_release "$build/release"
  exec "$build/release/ovalith"
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running Ovalith on a" \
  "virtual X server of its own."
install_missing_packages "${RUN_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}"
build_release "$build/release" ovalith_wm_close
note "starting the virtual X server and the program (a few seconds)"
start_xvfb
program=''
end_at_exit program
"$build/release/ovalith" &
program=$!
# The trace takes about 7.5 s; the wait lasts as long as the program starts and draws.
note "waiting for the trace to finish on $DISPLAY (about 8 s)"
window=$(await_finished_picture "$program")
mkdir -p "$build/screenshots"
picture=$(cd "$build/screenshots" && pwd)/ovalith.png
grab_window "$window" "$picture"
echo "The finished window is saved as $picture"

"$build/release/ovalith_wm_close" "$window"
status=0
await_status "$program" || status=$?
program=''
echo "Closed the window as a window manager would; Ovalith exited with status $status."
exit "$status"
