#!/usr/bin/env bash
# Installs what is missing, then builds and runs the suite with Debian's Clang in two builds,
# CMakePresets.json's clang and clang-sanitize workflows: the plain build's tests and the
# sanitizer build's, with warnings as errors. The Windows build's tests under Wine are left to
# scripts/test.sh, since MinGW's GCC builds that program whichever compiler builds the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${CLANG_TEST_PACKAGES[@]}"

# Under CI, where nothing else runs beside it, the run must leave nothing in /tmp and nothing
# running.
if [ "${CI:-}" = true ]; then
  mkdir -p build
  scripts/leftovers.sh record build/leftovers-before-clang
fi
for workflow in clang clang-sanitize; do
  echo "== $workflow build"
  cmake --workflow --preset "$workflow"
done
if [ "${CI:-}" = true ]; then
  scripts/leftovers.sh check build/leftovers-before-clang
fi
