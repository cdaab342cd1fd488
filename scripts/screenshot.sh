#!/usr/bin/env bash
# Runs the program on an Xvfb of its own and saves the finished window as docs/ovalith.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${RUN_PACKAGES[@]}" xvfb x11-utils imagemagick libgl1-mesa-dri \
  libglx-mesa0

build_release

start_xvfb
build/release/ovalith &
program=$!
trap 'kill "$program" "$XVFB_PID" 2>/dev/null || true' EXIT

await_window
# The trace takes 360 frames of a little over 20 ms each.
sleep 9
mkdir -p docs
import -window Ovalith docs/ovalith.png
kill -TERM "$program"
wait "$program"
echo "wrote docs/ovalith.png"
