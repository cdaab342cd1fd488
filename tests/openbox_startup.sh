#!/usr/bin/env bash
# Openbox slowed down (at the lowest priority, on one processor beside a busy loop), and the
# program PROGRAM started at each of two signals: once wmctrl -m answers, and once Openbox's own
# start-up is over, as the package's window test starts it (start_openbox). Only the second
# gives a managed window. After the first, Openbox reads the program's map request during its
# start-up and leaves it in its own queue: the window is never managed while the two sit idle,
# and is managed as soon as another event reaches Openbox, here a root window property changed.
# Each verdict waits for a state seen: the window managed, or Openbox done with its start-up and
# it and the program idle for OPENBOX_IDLE seconds (debian/tests/openbox.sh), which nothing but
# another event can change.
# Usage: tests/openbox_startup.sh PROGRAM; with a second argument, after-wmctrl or after-startup,
# it runs that one case on the display it is given.
set -uo pipefail
# shellcheck source=tests/own_display.sh
source "$(dirname "$0")/own_display.sh" || exit 1
source debian/tests/openbox.sh

# run_arm SIGNAL: on DISPLAY, starts the slowed Openbox, waits for SIGNAL, starts the program and
# prints what came of its window: managed, or idle-unmanaged and what a changed root property did.
run_arm() {
  local signal=$1 cpu
  busy='' program='' OPENBOX_PID=''
  work_folder ovalith
  # Killed outright and waited for: the program, told to end during its trace, would draw the
  # rest of it first, and outlive the test.
  at_exit "kill -KILL \$busy \$program \$OPENBOX_PID 2>/dev/null; wait"
  cpu=$(grep -oE '[0-9]+' <<<"$(grep Cpus_allowed_list /proc/self/status)" | head -n 1)
  taskset -c "$cpu" sh -c 'while :; do :; done' &
  # shellcheck disable=SC2034 # ended by the command above, when the test exits
  busy=$!
  case $signal in
    after-wmctrl)
      launch_openbox "$work" taskset -c "$cpu" nice -n 19
      await "$OPENBOX_IDLE" "cpu_time $OPENBOX_PID" wmctrl -m >/dev/null 2>&1 || fail "wmctrl -m never answered"
      ;;
    after-startup) start_openbox "$work" taskset -c "$cpu" nice -n 19 || fail "no window manager" ;;
  esac
  "$exe" >/dev/null 2>&1 &
  program=$!
  if await "$OPENBOX_IDLE" "cpu_time $OPENBOX_PID $program" window_managed; then
    echo managed
    return
  fi
  [ -e "$work/openbox-started" ] || fail "$signal: openbox stopped before the end of its start-up"
  xprop -root -f _OVALITH_NUDGE 32c -set _OVALITH_NUDGE 1
  if await "$OPENBOX_IDLE" "cpu_time $OPENBOX_PID $program" window_managed; then
    echo "unmanaged while idle, managed after another event"
  else
    echo "unmanaged, even after another event"
  fi
}

exe=$1
if [ $# -eq 2 ]; then
  run_arm "$2"
  exit 0
fi

require_tools xvfb-run openbox wmctrl xprop taskset
declare -A expected=(
  [after-wmctrl]="unmanaged while idle, managed after another event"
  [after-startup]=managed
)
failed=0
for signal in after-wmctrl after-startup; do
  seen=$(on_own_display bash "$self" "$exe" "$signal")
  echo "$signal: $seen"
  if [ "$seen" != "${expected[$signal]}" ]; then
    echo "FAIL: $signal: expected ${expected[$signal]}"
    failed=1
  fi
done
exit "$failed"
