# shellcheck shell=bash
# Sourced by the shell tests that run their cases on an Xvfb of their own.

fail() {
  echo "FAIL: $*"
  exit 1
}

# require_tools TOOL...: a missing tool is a skip (CTest's SKIP_RETURN_CODE) that names it, or
# under CI a failure.
require_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "${CI:-}" = true ] || { echo "SKIP: missing: ${missing[*]}"; exit 77; }
  fail "missing: ${missing[*]}"
}

# on_own_display COMMAND...: runs COMMAND on a 24-bit Xvfb of its own, which goes with it.
# xvfb-run keeps its files in a folder of this shell's, removed on the shell's exit: xvfb-run
# ended by a signal (Ctrl-C, a timeout) leaves its own behind.
on_own_display() {
  local status=0
  own_display_files=$(mktemp -d "${TMPDIR:-/tmp}/ovalith.XXXXXX")
  trap 'rm -rf "$own_display_files"' EXIT
  TMPDIR=$own_display_files xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp -noreset' "$@" ||
    status=$?
  rm -rf "$own_display_files"
  trap - EXIT
  return "$status"
}
