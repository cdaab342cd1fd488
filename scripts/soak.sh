#!/usr/bin/env bash
# Leaves the program in its wait loop on an Xvfb of its own for SECONDS (default 600), sampling
# its resident memory and open file descriptors every few seconds, and fails if either grows.
# Usage: scripts/soak.sh [SECONDS] [PROGRAM]; without PROGRAM it builds the Release program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
seconds=${1:-600}
program=${2:-}
if [ -z "$program" ]; then
  install_missing_packages "${RUN_PACKAGES[@]}" xvfb libgl1-mesa-dri libglx-mesa0
  build_release
  program=build/release/ovalith
fi
interval=$(( seconds >= 300 ? 10 : 2 ))
# Memory may move by a page or two as the window system works; a leak of even a few bytes a
# frame passes this within minutes.
rss_slack_kib=256

start_xvfb
"$program" &
pid=$!
trap 'kill "$pid" "$XVFB_PID" 2>/dev/null || true' EXIT

sleep 10  # past the trace's 360 frames, into the wait loop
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

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
echo "exit status $status; rss ${first_rss} -> ${last_rss} KiB (first quarter's peak ${peak_early});" \
  "fds ${first_fds} -> ${last_fds}"
if [ "$status" -ne 0 ] || [ "$last_fds" -ne "$first_fds" ] ||
  [ "$last_rss" -gt $(( peak_early + rss_slack_kib )) ]; then
  echo "FAIL: the program grew or did not end cleanly"
  exit 1
fi
echo "OK: neither memory nor file descriptors grew"
