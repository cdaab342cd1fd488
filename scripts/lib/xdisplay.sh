# shellcheck shell=bash
# Sourced by the scripts: an X server of their own, and the program's window on it.

# Starts an Xvfb (24-bit) on a display number that it picks among the free ones, exports
# DISPLAY for it and leaves its process id in XVFB_PID; the shell's exit ends the server and
# waits for its end from the moment it starts, whether or not it came up, so that no caller has
# to. Without -noreset the server resets when its last client leaves, and a program started in
# that moment finds no display. An Xvfb that cannot start writes nothing, and the descriptor
# never ends: the wait follows its processor time and its end.
start_xvfb() {
  local displayfd number=''
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  at_exit "await_status $XVFB_PID TERM"
  await 30 "cpu_time $XVFB_PID" display_number_or_end "$displayfd" || true
  exec {displayfd}<&-
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

# display_number_or_end FD: for start_xvfb, reads the display number that Xvfb writes to FD into
# its `number`, or is true once Xvfb has ended.
display_number_or_end() {
  read -r -t 0.1 -u "$1" number || ended "$XVFB_PID"
}

# The program's window found, grabbed and awaited as the package's window test does it, from
# the files beside that test, which the installed package's test needs without scripts/.
source debian/tests/await.sh
source debian/tests/work.sh
source debian/tests/grab.sh

# Runs the program on an Xvfb of its own and records its window as PPM frames in DIR, one every
# INTERVAL_MS, from the first that shows part of the trace to the first that shows all of it
# (tests/tools/record_trace.cpp); builds both into build/tools first. It runs in a subshell of
# its own, whose exit ends the program and the server, leaving the caller's alone.
record_trace() (
  local frames=$1 interval=$2
  program=''
  cmake -S . -B build/tools -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
  cmake --build build/tools --parallel --target ovalith ovalith_record_trace >/dev/null
  rm -rf "$frames"
  mkdir -p "$frames"
  start_xvfb
  end_at_exit program
  build/tools/ovalith &
  program=$!
  build/tools/tests/ovalith_record_trace "$frames" "$interval"
  await_status "$program" TERM
  program=''
)
