#!/usr/bin/env bash
# Runs the program on an Xvfb of its own and saves the finished window as docs/ovalith.png. The
# recorder (tests/tools/record_trace.cpp) watches the window until it shows the whole trace, so
# the grab waits for the picture itself, however fast the machine is.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}"

frames=build/screenshot
record_trace "$frames" 250

taken=("$frames"/frame-*.ppm)
mkdir -p docs
convert "${taken[-1]}" docs/ovalith.png
echo "wrote docs/ovalith.png"
