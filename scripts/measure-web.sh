#!/usr/bin/env bash
# Times the trace in Chromium and Firefox ESR against the native program, and sizes the web
# build, for docs/PERFORMANCE.md. Each of the three runs the trace five times (RUNS to change):
# natively on an Xvfb of its own, where perf's syscall tracepoints stamp each 20 ms pause of the
# program's main thread, and in each browser, where the browser driver stamps each frame the page's program
# presents. It prints, for each, the frame time (median and the 10th to 90th percentile over
# every frame of every run), the whole trace's time per frame, and the time to the first frame
# from the page's opening in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/browsers.sh
source scripts/lib/build.sh
source scripts/lib/xdisplay.sh
install_missing_packages "${RUN_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}" \
  "${BROWSER_PACKAGES[@]}" linux-perf python3
install_browser_driver
scripts/build-web.sh
build_release build/release
runs=${RUNS:-5}
work_folder ovalith
start_xvfb

echo "== sizes of build/web (bytes, raw and gzip -9)"
for file in build/web/*; do
  printf '%-24s %8d %8d\n' "$file" "$(stat -c %s "$file")" "$(gzip -9c "$file" | wc -c)"
done

# How many of the program's pauses perf has stamped so far.
pauses_stamped() {
  local count
  count=$(grep -c clock_nanosleep "$work/trace" 2>/dev/null || true)
  echo "${count:-0}"
}
# stamped_or_ended COUNT TRACER: whether perf has stamped COUNT pauses, or has ended.
stamped_or_ended() {
  [ "$(pauses_stamped)" -ge "$1" ] || ended "$2"
}
# await_pauses TRACER COUNT: waits until perf (process TRACER) has stamped COUNT pauses of the
# program, for as long as it runs and each minute brings more; else it ends both and stops.
await_pauses() {
  local tracer=$1 count=$2
  if ! await 60 pauses_stamped stamped_or_ended "$count" "$tracer" ||
    [ "$(pauses_stamped)" -lt "$count" ]; then
    echo "perf stamped $(pauses_stamped) of the program's $count pauses, then no more for a" \
      "minute or ended: $(tail -n 3 "$work/trace" 2>/dev/null)" >&2
    pkill -TERM -P "$tracer" -x ovalith || true
    kill "$tracer" 2>/dev/null || true
    exit 1
  fi
}

echo "== native, $runs runs" >&2
for run in $(seq "$runs"); do
  rm -f "$work/trace"
  perf trace -e clock_nanosleep -o "$work/trace" build/release/ovalith &
  tracer=$!
  await_pauses "$tracer" 361
  pkill -TERM -P "$tracer" -x ovalith
  await_status "$tracer"
  # "22.751 (20.125 ms): ovalith/3266 clock_nanosleep(...)": the program's own thread, whose
  # id is the lowest, sleeps once a frame; the first 360 sleeps are the trace's.
  awk 'match($0, /\/[0-9]+ clock_nanosleep\(/) { tid = substr($0, RSTART + 1, RLENGTH - 18) + 0
         if (!main || tid < main) main = tid; at[NR] = $1; by[NR] = tid }
       END { for (i = 1; i <= NR; i++) if (by[i] == main && n < 360) t[n++] = at[i]
             printf "["; for (i = 0; i < n; i++) printf "%s%.3f", i ? "," : "", t[i]; print "]" }' \
    "$work/trace" >>"$work/native"
done

for browser in chromium:/usr/bin/chromium firefox:/usr/bin/firefox-esr; do
  echo "== ${browser%%:*}, $runs runs" >&2
  NODE_PATH=$PWD/build/browser-driver/node_modules node tests/browser/measure.js \
    "${browser%%:*}" "${browser#*:}" "$PWD/build/web" "$runs" >"$work/${browser%%:*}"
done

python3 - "$work" <<'PYTHON'
import json, statistics, sys

def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p / 100 * len(values)))]

print("== frames of the trace (ms)")
print(f"{'':10} {'frame median':>12} {'p10..p90':>14} {'trace/359':>10} {'first frame':>22}")
for name in ("native", "chromium", "firefox"):
    runs = [json.loads(line) for line in open(f"{sys.argv[1]}/{name}")]
    gaps = [b - a for run in runs for a, b in zip(run, run[1:])]
    per_frame = [(run[-1] - run[0]) / (len(run) - 1) for run in runs]
    first = [run[0] for run in runs]
    print(f"{name:10} {statistics.median(gaps):12.2f} "
          f"{percentile(gaps, 10):6.2f}..{percentile(gaps, 90):<6.2f} "
          f"{statistics.median(per_frame):10.2f} " +
          ("" if name == "native" else
           f"{statistics.median(first):8.0f} ({min(first):.0f}..{max(first):.0f})"))
PYTHON
