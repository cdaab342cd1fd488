# shellcheck shell=bash
# Sourced by the scripts: the steps of a run told as they go, the long ones with their output
# kept in a log, and what cannot run here skipped or, under CI, failed. Their temporary folders
# (work_folder) and their failures (fail) come from the package's tests, which need them without
# scripts/.
source debian/tests/work.sh
source debian/tests/fail.sh

# Whether nothing may skip, as under CI=true: a check that cannot run here fails, saying why.
nothing_skips() {
  [ "${CI:-}" = true ]
}

# skip_or_fail REASON [FAILURE]: ends a script that cannot do its work here, with "SKIP: REASON"
# and CTest's skip status 77; where nothing skips, fails (fail) with FAILURE, REASON unless given.
skip_or_fail() {
  if nothing_skips; then fail "${2:-$1}"; fi
  echo "SKIP: $1"
  exit 77
}

# Prints a step of a run, on standard error with everything that is not a result.
note() {
  echo "== $*" >&2
}

# run_logged WHAT LOG COMMAND...: runs COMMAND (a command or a function) with its output kept in
# LOG rather than shown, and every 20 s prints how long it has run and how far it is: apt's count
# of packages, the build tool's own count ("[12/340]" from ninja, "[ 40%]" from make), or else
# the log's last line. At the end it prints the time taken, or on failure the log's tail, and
# returns COMMAND's status. COMMAND runs in the foreground, so that Ctrl-C reaches it: a command
# started in the background of a script ignores SIGINT, and would outlive the script.
run_logged() {
  local what=$1 log=$2 started=$SECONDS reporter status=0
  shift 2
  mkdir -p "$(dirname "$log")"
  : >"$log"
  report_progress "$what" "$log" "$BASHPID" &
  reporter=$!
  "$@" >"$log" 2>&1 </dev/null || status=$?
  kill "$reporter" 2>/dev/null || true
  wait "$reporter" 2>/dev/null || true
  if [ "$status" -eq 0 ]; then
    echo "   $what: done in $((SECONDS - started)) s" >&2
  else
    tail -n 30 "$log" >&2
    echo "   $what failed (status $status) after $((SECONDS - started)) s; the whole log: $log" >&2
  fi
  return "$status"
}

# report_progress WHAT LOG PARENT: for run_logged, every 20 s, how long the command writing LOG
# has run and how far it is, for as long as the shell PARENT lives. It waits with read's time-out
# on a pipe that nothing writes to, not with sleep: a sleep of its own would outlive it by up to a
# second when it is killed, and count as left behind.
report_progress() {
  local what=$1 log=$2 parent=$3 started=$SECONDS shown=$SECONDS idle
  exec {idle}<> <(:)
  while ! read -r -t 1 -u "$idle" _ && kill -0 "$parent" 2>/dev/null; do
    if ((SECONDS - shown >= 20)); then
      shown=$SECONDS
      echo "   $what: $((SECONDS - started)) s so far, $(log_progress "$log")" >&2
    fi
  done
}

# Prints how far the command writing LOG is, for run_logged: apt's count of packages, or the
# build tool's own count, or else the log's last line.
log_progress() {
  local log=$1 count total
  total=$(sed -nE 's/.* ([0-9]+) newly installed.*/\1/p' "$log" | tail -n 1)
  count=$(grep -cE '^(Unpacking|Setting up) ' "$log" || true)
  if [ -n "$total" ] && [ "$count" -gt 0 ]; then
    echo "$count of $((2 * total)) package steps (unpack, set up)"
    return
  fi
  count=$(grep -oE '^\[ *[0-9]+(/[0-9]+|%)\]' "$log" | tail -n 1)
  if [ -n "$count" ]; then
    echo "at $count"
  else
    echo "last: $(tail -n 1 "$log" | cut -c 1-70)"
  fi
}

# Prints the log and stops with `status`, for the steps whose output is only kept in a log.
fail_with_log() {
  local status=$1 log=$2 message=$3
  tail -n 30 "$log" >&2
  echo "$message (the whole log: $log)" >&2
  exit "$status"
}
