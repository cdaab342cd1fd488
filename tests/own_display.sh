# shellcheck shell=bash
# Sourced first by the shell tests that run their cases on an Xvfb of their own, by its path
# beside the test: it names the test's own path in `self`, for the test to run itself again on
# the display, and moves to the top of the clone, which the tests' other sources are named from.
self=$(realpath "$0")
cd "$(dirname "$self")/.." || exit 1
source debian/tests/await.sh
source scripts/lib/notes.sh

# require_tools TOOL...: a missing tool is a skip (CTest's SKIP_RETURN_CODE) that names it, or
# under CI a failure.
require_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] || skip_or_fail "missing: ${missing[*]}"
}

# on_own_display COMMAND...: runs COMMAND on a 24-bit Xvfb of its own, which goes with it.
# xvfb-run keeps its files in a folder of this shell's, removed at the end or on the shell's
# exit: xvfb-run ended by a signal (Ctrl-C, a timeout) leaves its own behind. It also returns as
# soon as it has told its server to end, which is then waited for here: the test's children end
# with it.
on_own_display() {
  local status=0 server work
  work_folder ovalith
  TMPDIR=$work xvfb-run -a -f "$work/auth" \
    -s '-screen 0 1024x768x24 -nolisten tcp -noreset' "$@" || status=$?
  server=$(pgrep -f -- "-auth $work/auth" || true)
  if [ -n "$server" ] && ! await_end "$server"; then
    echo "FAIL: the display's server $server did not end"
    status=1
  fi
  rm -rf "$work"
  return "$status"
}
