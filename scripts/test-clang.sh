#!/usr/bin/env bash
# Installs what is missing, then builds and runs the suite with Debian's Clang in two builds,
# CMakePresets.json's clang and clang-sanitize workflows: the plain build's tests and the
# sanitizer build's, with warnings as errors. The Windows build's tests under Wine are left to
# scripts/test.sh, since MinGW's GCC builds that program whichever compiler builds the tests,
# and so is the format and lint check, which reads the same sources with the same tools.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/suite.sh
install_missing_packages "${CLANG_TEST_PACKAGES[@]}"
check_cmake_version
trap 'finish_run $?' EXIT

run_workflow clang "a few seconds" "20 s on 13 cores, 1 min on 2" "2 min on 13 cores, 3 on 2"
run_workflow clang-sanitize "a few seconds" "1 min on 13 cores, 3 on 2" "1 min on 2 to 13 cores"
exit "$FAILED"
