#!/usr/bin/env bash
# Leaves the program in its wait loop on an Xvfb of its own for SECONDS (default 600), sampling
# its resident memory and open file descriptors every few seconds, and fails if either grows.
# Sampling starts once the program has presented the trace's 360 frames, as counted by the test
# suite's SDL2 interposer preloaded into it.
# Usage: scripts/soak.sh [SECONDS [PROGRAM INTERPOSER]]; without PROGRAM it builds both, with
# the test suite's plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/xdisplay.sh
seconds=${1:-600}
program=${2:-}
interposer=${3:-}
if [ -z "$program" ]; then
  install_missing_packages "${TEST_PACKAGES[@]}"
  cmake --preset plain >/dev/null
  cmake --build --preset plain --target ovalith ovalith_sdl_interposer >/dev/null
  program=build/test-plain/ovalith
  interposer=build/test-plain/tests/libovalith_sdl_interposer.so
fi
interval=$(( seconds >= 300 ? 10 : 2 ))
# Memory may move by a page or two as the window system works, hence the slack. A leak fails the
# run once it grows past the slack from the first quarter's peak to the last sample, some three
# quarters of the run: in the suite's one minute (about 2,300 frames at 50 a second) that takes
# about 100 bytes a frame or more; in ten minutes, about 12.
rss_slack_kib=256

# Without an X server there is nothing to soak: a skip (CTest's SKIP_RETURN_CODE) that says why,
# or under CI a failure.
command -v Xvfb >/dev/null || skip_or_fail "Xvfb is not installed"

work_folder ovalith
presents=$work/presents
start_xvfb || fail "Xvfb did not start"
pid=''
end_at_exit pid
LD_PRELOAD=$interposer OVALITH_PRESENTS=$presents "$program" &
pid=$!

# The interposer rewrites the file with the count at every present.
presents_so_far() {
  local count
  count=$(tr -dc 0-9 2>/dev/null <"$presents" || true)
  echo "${count:-0}"
}
# Past the trace's 360 frames, into the wait loop, or ended. The wait lasts as long as the
# program presents frames or uses processor time: a slow machine only takes longer.
past_trace_or_ended() {
  [ "$(presents_so_far)" -gt 360 ] || ended "$pid"
}
trace_progress() {
  presents_so_far
  cpu_time "$pid"
}
if ! await 30 trace_progress past_trace_or_ended || ended "$pid"; then
  fail "the program never got past the trace ($(presents_so_far) presents)"
fi
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
fds() { find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l; }

echo "elapsed_s rss_kib open_fds"
first_rss=$(rss)
first_fds=$(fds)
peak_early=$first_rss
samples=$(( seconds / interval ))
for i in $(seq 0 "$samples"); do
  [ "$i" -gt 0 ] && sleep "$interval"
  r=$(rss)
  f=$(fds)
  echo "$(( i * interval )) $r $f"
  if [ "$i" -le $(( samples / 4 )) ] && [ "$r" -gt "$peak_early" ]; then peak_early=$r; fi
  last_rss=$r
  last_fds=$f
done

status=0
await_status "$pid" TERM || status=$?
pid=''
echo "exit status $status; rss ${first_rss} -> ${last_rss} KiB (first quarter's peak ${peak_early});" \
  "fds ${first_fds} -> ${last_fds}"
if [ "$status" -ne 0 ] || [ "$last_fds" -ne "$first_fds" ] ||
  [ "$last_rss" -gt $(( peak_early + rss_slack_kib )) ]; then
  fail "the program grew or did not end cleanly"
fi
echo "OK: neither memory nor file descriptors grew"
