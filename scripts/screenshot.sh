#!/usr/bin/env bash
# Runs the program on an Xvfb of its own and saves the finished window as docs/ovalith.png. The
# recorder (tests/tools/record_trace.cpp) watches the window until it shows the whole trace, so
# the grab waits for the picture itself, however fast the machine is.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}"

cmake -S . -B build/tools -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build/tools --parallel --target ovalith ovalith_record_trace >/dev/null
frames=build/screenshot
rm -rf "$frames"
mkdir -p "$frames"

start_xvfb
build/tools/ovalith &
program=$!
trap 'kill "$program" "$XVFB_PID" 2>/dev/null || true' EXIT
build/tools/tests/ovalith_record_trace "$frames" 250
kill -TERM "$program"
wait "$program"

taken=("$frames"/frame-*.ppm)
mkdir -p docs
convert "${taken[-1]}" docs/ovalith.png
echo "wrote docs/ovalith.png"
