# shellcheck shell=bash
# Sourced: the one way the tests, the package's and the suite's, stop on a failure.

# fail MESSAGE...: ends the shell with "FAIL: MESSAGE" and status 1. It writes to standard error,
# which CTest shows beside standard output and which autopkgtest, allowing none here
# (debian/tests/control), counts as the failure it is.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
