#!/usr/bin/env bash
# Installs what is missing, then cross-builds the program and its tests for 64-bit ARM (aarch64)
# into build/arm64 (the arm64 preset) with Debian's cross compilers, against the arm64 libraries
# of a multiarch system (cmake/aarch64-linux-gnu.cmake); `ctest --preset arm64` then runs the
# tests under qemu-user. Arguments are passed on to the configure step. Where dpkg has no arm64
# architecture yet, this runs only in a fresh Debian root (scripts/check-arm64.sh makes one),
# since adding it changes the machine's own packages.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
use_arm64_architecture "$0" "$@"
install_missing_packages "${ARM64_TEST_PACKAGES[@]}"

use_compiler_cache
cmake --preset arm64 "$@"
cmake --build --preset arm64
echo "built build/arm64/ovalith and its tests" >&2
