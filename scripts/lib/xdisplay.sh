# shellcheck shell=bash
# Sourced by the scripts: an X server of their own, and the program's window on it.

# Starts an Xvfb (24-bit) on a display number that it picks among the free ones, exports
# DISPLAY for it and leaves its process id in XVFB_PID. Without -noreset the server resets when
# its last client leaves, and a program started in that moment finds no display.
start_xvfb() {
  local displayfd number
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  # An Xvfb that cannot start writes nothing, and the descriptor never ends.
  if ! read -r -t 60 -u "$displayfd" number; then
    exec {displayfd}<&-
    echo "Xvfb did not start" >&2
    return 1
  fi
  exec {displayfd}<&-
  export DISPLAY=":$number"
}

# Waits up to 30 s for a window titled "Ovalith" on DISPLAY.
await_window() {
  for _ in $(seq 300); do
    xwininfo -name Ovalith >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no Ovalith window on $DISPLAY" >&2
  return 1
}

# Waits, while process PID lives and for at most CEILING seconds, until the window titled
# "Ovalith" on DISPLAY shows exactly docs/ovalith.png, the finished trace; then prints that
# window's id. The window is looked up again at every try: SDL may replace the first window it
# shows with another. ImageMagick's import can hang holding the server's grab if the window goes
# away under it, hence the hard limit on each grab.
await_finished_picture() {
  local pid=$1 ceiling=$2 started=$SECONDS work window
  work=$(mktemp -d "${TMPDIR:-/tmp}/ovalith.XXXXXX")
  convert docs/ovalith.png -depth 8 "rgb:$work/finished.rgb"
  while :; do
    window=$(xwininfo -name Ovalith 2>/dev/null | awk '/Window id:/ { print $4 }')
    if [ -n "$window" ] &&
      timeout -s KILL 20 import -window "$window" -depth 8 "rgb:$work/shown.rgb" 2>/dev/null &&
      cmp -s "$work/shown.rgb" "$work/finished.rgb"; then
      rm -rf "$work"
      echo "$window"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null || [ $((SECONDS - started)) -ge "$ceiling" ]; then
      rm -rf "$work"
      echo "the window never showed the finished picture" >&2
      return 1
    fi
    sleep 0.2
  done
}

# Runs the program on an Xvfb of its own and records its window as PPM frames in DIR, one every
# INTERVAL_MS, from the first that shows part of the trace to the first that shows all of it
# (tests/tools/record_trace.cpp); builds both into build/tools first. It runs in a subshell of
# its own, whose EXIT trap ends the program and the server, leaving the caller's trap alone.
record_trace() (
  local frames=$1 interval=$2 program
  cmake -S . -B build/tools -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
  cmake --build build/tools --parallel --target ovalith ovalith_record_trace >/dev/null
  rm -rf "$frames"
  mkdir -p "$frames"
  start_xvfb
  build/tools/ovalith &
  program=$!
  trap 'kill "$program" "$XVFB_PID" 2>/dev/null || true' EXIT
  build/tools/tests/ovalith_record_trace "$frames" "$interval"
  kill -TERM "$program"
  wait "$program"
  kill "$XVFB_PID"
  trap - EXIT
)
