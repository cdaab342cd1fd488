#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice: a plain build (warnings
# as errors, memcheck, the soak, format and lint checks) and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. The window tests start their own X servers, so no display is
# needed or touched.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}"

for variant in plain sanitize; do
  sanitize=OFF
  [ "$variant" = sanitize ] && sanitize=ON
  echo "== $variant build"
  cmake -S . -B "build/test-$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DOVALITH_WARNINGS_AS_ERRORS=ON -DOVALITH_SANITIZE="$sanitize"
  cmake --build "build/test-$variant" --parallel
  ctest --test-dir "build/test-$variant" --output-on-failure --parallel "$(nproc)"
done
