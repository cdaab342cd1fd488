#!/usr/bin/env bash
# Times the real program on an Xvfb of its own: five runs closed as soon as their window is up
# (they end once the trace is done), then five runs left in the wait loop for five seconds, and
# prints the median and range (min..max) of each figure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/lib/xdisplay.sh
install_missing_packages "${RUN_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}" time

build_release build/release
program=build/release/ovalith
runs=5
wait_seconds=5

work_folder ovalith
start_xvfb

# "median min..max" of the numbers on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%g  (%g..%g)\n", m, v[1], v[NR] }'
}

for run in $(seq "$runs"); do
  /usr/bin/time -v -o "$work/time.$run" "$program" &
  timer=$!
  await 30 "cpu_time $timer" window_id >/dev/null ||
    { echo "the program showed no window" >&2; exit 1; }
  pkill -TERM -P "$timer" -x ovalith
  await_status "$timer"
done

for run in $(seq "$runs"); do
  "$program" &
  pid=$!
  # Past the trace's 360 frames: the window shows the finished picture.
  await_finished_picture "$pid" >/dev/null
  before=$(cpu_time "$pid")
  sleep "$wait_seconds"
  after=$(cpu_time "$pid")
  await_status "$pid" TERM
  echo "$before $after" | awk -v s="$wait_seconds" -v hz="$(getconf CLK_TCK)" \
    '{ print ($2 - $1) / hz / s }' >>"$work/waiting"
done

field() { grep -h "$1" "$work"/time.* | awk -F': ' '{ print $2 }'; }
wall() { field 'Elapsed (wall clock)' | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }'; }
cpu() { paste <(field 'User time') <(field 'System time') | awk '{ print $1 + $2 }'; }

echo "Runs closed once their window was up, median (range) of $runs:"
echo "  wall time until exit, s:   $(wall | summary)"
echo "  CPU time (user + sys), s:  $(cpu | summary)"
echo "  peak resident memory, KiB: $(field 'Maximum resident set size' | summary)"
echo "Wait loop, $runs runs of $wait_seconds s:"
echo "  CPU s per s of waiting:    $(summary <"$work/waiting")"
