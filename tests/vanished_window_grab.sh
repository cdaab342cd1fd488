#!/usr/bin/env bash
# The scripts' grab of a window (grab_window): of a window that is there, it writes its pixels
# and succeeds; of one that has just gone, it fails, and returns before it has spent a second
# without using processor time, as a grab left waiting for a click with the server held does.
# Usage: tests/vanished_window_grab.sh; with the argument on-display, it runs the cases on the
# display it is given.
set -uo pipefail
# shellcheck source=tests/own_display.sh
source "$(dirname "$0")/own_display.sh" || exit 1
source debian/tests/grab.sh

# grab_case NAME ID EXPECTED_STATUS BYTES: grabs window ID and checks how the grab ended and,
# where it succeeded, that it wrote BYTES bytes.
grab_case() {
  local name=$1 id=$2 expected=$3 bytes=$4 status=0
  grab_window "$id" "rgb:$work/$name.rgb" &
  grabber=$!
  if ! await 1 "cpu_time $grabber" ended "$grabber"; then
    # shellcheck disable=SC2046 # one word a process id
    kill $(pgrep -P "$grabber") "$grabber" 2>/dev/null
    fail "$name: the grab still waits, idle for a second"
  fi
  wait "$grabber" || status=$?
  grabber=
  if [ "$expected" -eq 0 ]; then
    [ "$status" -eq 0 ] || fail "$name: the grab failed (status $status)"
    [ "$(stat -c %s "$work/$name.rgb")" -eq "$bytes" ] || fail "$name: not $bytes bytes"
  else
    [ "$status" -ne 0 ] || fail "$name: the grab succeeded"
  fi
  echo "ok: $name: status $status"
}

if [ "${1:-}" = on-display ]; then
  work_folder ovalith
  window=''
  grabber=''
  at_exit "kill \$window \$grabber 2>/dev/null || true"
  xev -name ovalith-grab >/dev/null 2>&1 &
  window=$!
  await 30 "cpu_time $window" xwininfo -name ovalith-grab >/dev/null 2>&1 ||
    fail "no window to grab"
  read -r id width height < <(xwininfo -name ovalith-grab |
    awk '/Window id:/ { id = $4 } /Width:/ { w = $2 } /Height:/ { print id, w, $2 }')
  grab_case there "$id" 0 $((width * height * 3))
  # xkill returns once the server has destroyed the client's windows.
  xkill -id "$id" >/dev/null
  await_status "$window"
  [ $? -ne 137 ] || fail "xev still ran after xkill, and was killed"
  window=''
  ! xwininfo -id "$id" >/dev/null 2>&1 || fail "the window is still there"
  grab_case vanished "$id" 1 0
  exit 0
fi

require_tools xvfb-run xev xkill xwd convert
on_own_display bash "$self" on-display
