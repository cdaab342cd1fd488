#!/usr/bin/env bash
# Installs what is missing, then cross-builds the program and its tests for 64-bit ARM (aarch64)
# into build/arm64 with Debian's cross compilers, against the arm64 libraries of a multiarch
# system (cmake/aarch64-linux-gnu.cmake); CTest runs the tests there under qemu-user. Arguments
# are passed on to the configure step. Where dpkg has no arm64 architecture yet, this runs only
# in a fresh Debian root (scripts/debian-root.sh), since adding it changes the machine's packages.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
use_arm64_architecture "$0" "$@"
install_missing_packages "${ARM64_TEST_PACKAGES[@]}"

cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DOVALITH_WARNINGS_AS_ERRORS=ON "$@"
cmake --build build/arm64 --parallel
echo "built build/arm64/ovalith and its tests" >&2
