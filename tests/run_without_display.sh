#!/usr/bin/env bash
# The README's run command where there is no display at all: it must say so, show the program
# on a virtual X server of its own, save the finished window (the picture in docs/ovalith.png,
# pixel for pixel), close it as a window manager would and exit 0. It builds into a private
# folder, removed afterwards, and installs nothing: the suite's own install comes first. It
# builds with as many jobs as the test was given processors (CTest's PROCESSORS), JOBS.
# Usage: tests/run_without_display.sh JOBS
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
source scripts/lib/packages.sh
absent=$(missing_packages "${RUN_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}")
# Outside CI a missing package is a skip (CTest's SKIP_RETURN_CODE) that says why: this test
# installs nothing.
[ -z "$absent" ] || skip_or_fail "missing packages: ${absent//$'\n'/ }" \
  "the run command needs packages that are missing: ${absent//$'\n'/ }"
work_folder ovalith
output=$(env -u DISPLAY -u WAYLAND_DISPLAY OVALITH_BUILD_DIR="$work/build" \
  CMAKE_BUILD_PARALLEL_LEVEL="$1" bash scripts/run.sh 2>&1)
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^No display found' <<<"$output" || fail "no word that no display was found"
picture=$(sed -n 's/^The finished window is saved as //p' <<<"$output")
[[ $picture == "$work/build/"* ]] || fail "the picture was not saved in the build folder given"
[ -f "$picture" ] || fail "no saved picture"
convert "$picture" -depth 8 "rgb:$work/saved.rgb"
convert docs/ovalith.png -depth 8 "rgb:$work/finished.rgb"
cmp -s "$work/saved.rgb" "$work/finished.rgb" || fail "the saved picture is not docs/ovalith.png"
grep -q 'Ovalith exited with status 0\.$' <<<"$output" || fail "the program did not exit with 0"
echo "OK"
