# shellcheck shell=bash
# Sourced: the one wait of the window tests, which follows the processes it waits on.

# cpu_time PID...: the processor time each process and those it started have used so far, in
# clock ticks, one a line; nothing for a process that has ended. The fields are counted after the
# name, which may hold spaces.
cpu_time() {
  local pid
  for pid in "$@"; do
    sed -E 's/^.*\) //' "/proc/$pid/stat" 2>/dev/null |
      awk '{ print $12 + $13 + $14 + $15 }' || true
    # shellcheck disable=SC2046 # one word a process id
    cpu_time $(pgrep -P "$pid")
  done
}

# Whether process PID, a child of this shell, has ended.
ended() {
  ! kill -0 "$1" 2>/dev/null
}

# await CEILING PROGRESS CONDITION...: runs the command CONDITION until it succeeds, and fails
# once the command PROGRESS (words of one string, such as "cpu_time PID...") has printed the same
# for CEILING seconds: a slow machine only takes longer, and a run that has stopped moving ends
# within the ceiling.
await() {
  local ceiling=$1 progress since=$SECONDS last now
  read -ra progress <<<"$2"
  shift 2
  last=$("${progress[@]}")
  until "$@"; do
    now=$("${progress[@]}")
    if [ "$now" != "$last" ]; then
      last=$now
      since=$SECONDS
    elif ((SECONDS - since >= ceiling)); then
      return 1
    fi
    sleep 0.1
  done
}

# await_end PID: true once process PID has ended; false, saying so, once it and the processes it
# started have used no processor time for 30 s. A child's status is then wait's to take: a bare
# wait hangs on a process that never ends.
await_end() {
  await 30 "cpu_time $1" ended "$1" && return
  echo "process $1 ($(ps -o args= -p "$1" | cut -c 1-60)) still runs, idle for 30 s" >&2
  return 1
}

# await_status PID [SIGNAL]: sends SIGNAL to process PID, a child of this shell, if one is given
# (a caller that asks by other means, such as a window manager's close, sends none), and returns
# PID's exit status once it has ended. One that await_end gives up on is killed, so that the
# wait that takes its status cannot hang, and returns 137.
await_status() {
  [ -z "${2:-}" ] || kill "-$2" "$1" 2>/dev/null || true
  await_end "$1" || kill -KILL "$1" 2>/dev/null || true
  wait "$1"
}

# end_at_exit NAME: at the shell's exit (at_exit, debian/tests/work.sh), ends with SIGTERM the
# process whose id the variable NAME holds then, and waits for its end; nothing where NAME is
# empty, as a caller that took the status itself leaves it.
end_at_exit() {
  at_exit "[ -z \"\${$1:-}\" ] || await_status \"\$$1\" TERM"
}
