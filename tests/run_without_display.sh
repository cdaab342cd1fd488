#!/usr/bin/env bash
# The README's run command where there is no display at all: it must say so, show the program
# on a virtual X server of its own, save the finished window (the picture in docs/ovalith.png,
# pixel for pixel), close it as a window manager would and exit 0.
set -uo pipefail
cd "$(dirname "$0")/.."
output=$(env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh 2>&1)
status=$?
echo "$output"
fail() {
  echo "FAIL: $*"
  exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^No display found' <<<"$output" || fail "no word that no display was found"
picture=$(sed -n 's/^The finished window is saved as //p' <<<"$output")
[ -f "$picture" ] || fail "no saved picture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$picture" -depth 8 "rgb:$work/saved.rgb"
convert docs/ovalith.png -depth 8 "rgb:$work/finished.rgb"
cmp -s "$work/saved.rgb" "$work/finished.rgb" || fail "the saved picture is not docs/ovalith.png"
grep -q 'Ovalith exited with status 0\.$' <<<"$output" || fail "the program did not exit with 0"
echo "OK"
