# shellcheck shell=bash
# Sourced: a temporary folder that goes with the shell that made it, and the other undoing that
# the shell's exit owes, kept in one EXIT trap. The package's tests need it without scripts/,
# which sources it from here.

# at_exit COMMAND: runs the string COMMAND when this shell exits, before what was set to run
# earlier: the last thing set up is undone first, so a process is ended before its folder goes.
# It keeps an EXIT trap set before, but a subshell starts with none of its parent's: bash shows
# the parent's trap there, which the subshell's exit would not run. Each command runs through
# at_exit_run, so that a trap set before, such as one that reads the exit status in `$?`, sees
# the status the shell exits with, not the last command's.
at_exit() {
  local current=''
  if [ "$BASHPID" = "$$" ] || [ "${at_exit_shell:-}" = "$BASHPID" ]; then
    current=$(trap -p EXIT)
    current=${current#"trap -- "}
    eval "current=${current%" EXIT"}"
  fi
  at_exit_shell=$BASHPID
  trap -- "at_exit_run $(printf %q "$1")${current:+; $current}" EXIT
}

# at_exit_run COMMAND: for at_exit, runs COMMAND with `$?` the shell's exit status, and leaves it
# so. It turns errexit off for the rest of the exit, which that status would otherwise end there:
# one undoing that fails does not stop the others either.
at_exit_run() {
  local status=$?
  set +e
  (exit "$status")
  eval "$1"
  return "$status"
}

# work_folder NAME: makes a folder NAME.XXXXXX in TMPDIR, or /tmp, names it in `work` (a
# function's own where it declares it local) and removes it when this shell exits.
work_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
  at_exit "rm -rf $(printf %q "$work")"
}
