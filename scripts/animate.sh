#!/usr/bin/env bash
# Records the real window on an Xvfb of its own every 50 ms through the trace and assembles the
# frames into docs/ovalith.gif, playing at the speed they were taken, the finished picture held
# for three seconds before it loops. The recorder (tests/tools/record_trace.cpp) reads the
# window over Xlib: starting a grabber program for each frame could not keep a steady pace.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}" imagemagick

frames=build/animate
record_trace "$frames" 50

shopt -s nullglob
taken=("$frames"/frame-*.ppm)
# GIF counts time in hundredths of a second; -layers Optimize keeps of each frame only the
# rectangle that changed, a few pixels of the next segments.
convert -loop 0 -delay 5 "${taken[@]:0:${#taken[@]}-1}" -delay 300 "${taken[-1]}" \
  -layers Optimize docs/ovalith.gif
echo "wrote docs/ovalith.gif: ${#taken[@]} frames, $(stat -c %s docs/ovalith.gif) bytes"
