#!/usr/bin/env bash
# Makes the desktop icons, data/icons/hicolor/<size>/apps/ovalith.png, from the committed
# screenshot of the finished window, docs/ovalith.png, which scripts/screenshot.sh makes as a step
# of its own to be reviewed; this script only reads it. Each icon is its middle 480 x 480 square,
# which holds the whole ellipse, scaled down; the levels are then stretched, or the one-pixel line
# would fade to near black at the small sizes. The Windows application icon,
# data/windows/ovalith.ico, is then made of those PNGs by icotool (cmake/WindowsIcon.cmake, which
# a test of the Windows build runs too), the same bytes for the same PNGs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages imagemagick icoutils cmake

for size in 16 32 48 64 128 256; do
  dir="data/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  # No time stamps in the files, so that the same picture makes the same icons.
  convert docs/ovalith.png -gravity center -crop 480x480+0+0 +repage -filter Lanczos \
    -resize "${size}x${size}" -auto-level -depth 8 -strip -define png:exclude-chunks=date,time \
    "$dir/ovalith.png"
done
echo "wrote data/icons/hicolor/*/apps/ovalith.png"
cmake -DSOURCE_DIR="$PWD" -DOUTPUT=data/windows/ovalith.ico -P cmake/WindowsIcon.cmake
echo "wrote data/windows/ovalith.ico"
