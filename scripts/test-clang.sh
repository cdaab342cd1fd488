#!/usr/bin/env bash
# Installs what is missing, then builds and runs the suite with Debian's Clang in two builds,
# CMakePresets.json's clang and clang-sanitize workflows: the plain build's tests and the
# sanitizer build's, with warnings as errors. The Windows build's tests under Wine are left to
# scripts/test.sh, since MinGW's GCC builds that program whichever compiler builds the tests,
# and so is the format and lint check, which reads the same sources with the same tools.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/suite.sh
start_run
install_missing_packages "${CLANG_TEST_PACKAGES[@]}"
check_cmake_version

run_workflow clang
run_workflow clang-sanitize
exit "$FAILED"
