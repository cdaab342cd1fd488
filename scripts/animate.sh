#!/usr/bin/env bash
# Records the real window on an Xvfb of its own every 50 ms through the trace and assembles the
# frames into docs/ovalith.gif, playing at the speed they were taken, the finished picture held
# for three seconds before it loops. The recorder (tests/tools/record_trace.cpp) reads the
# window over Xlib: starting a grabber program for each frame could not keep a steady pace.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}" imagemagick

cmake -S . -B build/tools -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build/tools --parallel --target ovalith ovalith_record_trace >/dev/null
frames=build/animate
rm -rf "$frames"
mkdir -p "$frames"

start_xvfb
build/tools/ovalith &
program=$!
trap 'kill "$program" "$XVFB_PID" 2>/dev/null || true' EXIT
build/tools/tests/ovalith_record_trace "$frames" 50
kill -TERM "$program"
wait "$program"

shopt -s nullglob
taken=("$frames"/frame-*.ppm)
# GIF counts time in hundredths of a second; -layers Optimize keeps of each frame only the
# rectangle that changed, a few pixels of the next segments.
convert -loop 0 -delay 5 "${taken[@]:0:${#taken[@]}-1}" -delay 300 "${taken[-1]}" \
  -layers Optimize docs/ovalith.gif
echo "wrote docs/ovalith.gif: ${#taken[@]} frames, $(stat -c %s docs/ovalith.gif) bytes"
