#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs the whole suite. The
# window tests start their own X servers, so no display is needed or touched.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing_packages "${TEST_PACKAGES[@]}"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build/test --parallel
ctest --test-dir build/test --output-on-failure --parallel "$(nproc)"
