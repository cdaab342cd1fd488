#!/usr/bin/env bash
# Installs what is missing, then cross-builds the program and its tests for 64-bit ARM (aarch64)
# into build/arm64 with Debian's cross compilers, against the arm64 libraries of a multiarch
# system (cmake/aarch64-linux-gnu.cmake); CTest runs the tests there under qemu-user. Arguments
# are passed on to the configure step.
#
# Adding an architecture changes the machine's own packages: apt then keeps every multi-arch
# library at one version for both architectures. So where arm64 is not added yet, the script
# adds it only in a throwaway root (as root with CI=true, as scripts/debian-root.sh runs it) and
# otherwise says how to run it in one.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
    echo "This needs dpkg's arm64 architecture, which would change this machine's packages." >&2
    echo "Run it in a fresh Debian root instead:" >&2
    echo "  sudo scripts/debian-root.sh bookworm scripts/build-arm64.sh" >&2
    exit 2
  fi
  dpkg --add-architecture arm64
fi
install_missing_packages "${ARM64_PACKAGES[@]}"

cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DOVALITH_WARNINGS_AS_ERRORS=ON "$@"
cmake --build build/arm64 --parallel
echo "built build/arm64/ovalith and its tests" >&2
