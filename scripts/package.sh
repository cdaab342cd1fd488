#!/usr/bin/env bash
# Builds the Release program with Debian's build flags (hardening included) and packs it with
# CPack into build/package/ovalith_<version>_<arch>.deb, its dependencies worked out by
# dpkg-shlibdeps from the libraries it links. With --arch arm64 the program is cross-built for
# 64-bit ARM (cmake/aarch64-linux-gnu.cmake), where dpkg has that architecture or in a fresh
# Debian root (see scripts/build-arm64.sh). With --lintian, lintian checks the package too and
# any error or warning fails the script.
# Usage: scripts/package.sh [--arch arm64] [--lintian]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
native=$(dpkg --print-architecture)
arch=$native
lintian=false
while [ $# -gt 0 ]; do
  case $1 in
    --arch) arch=${2:-}; shift 2 || shift ;;
    --lintian) lintian=true; shift ;;
    *) arch=usage; break ;;
  esac
done
cross=()
case $arch in
  "$native") install_missing_packages "${RUN_PACKAGES[@]}" dpkg-dev file ;;
  arm64)
    use_arm64_architecture "$0" --arch arm64
    install_missing_packages "${ARM64_BUILD_PACKAGES[@]}" dpkg-dev file
    # dpkg-buildflags and dpkg-shlibdeps follow the architecture named here.
    eval "$(CC=aarch64-linux-gnu-gcc dpkg-architecture --host-arch arm64 --print-set)"
    cross=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake"
      -DCPACK_DEBIAN_PACKAGE_ARCHITECTURE=arm64)
    ;;
  *) echo "usage: scripts/package.sh [--arch arm64] [--lintian]" >&2; exit 2 ;;
esac
[ "$lintian" = true ] && install_missing_packages lintian

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake takes no CPPFLAGS of its own, and _FORTIFY_SOURCE is among them.
build=build/package-release-$arch
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${cross[@]}" \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$build" --parallel >/dev/null
rm -rf build/package/ovalith_*_"$arch".deb build/package/_CPack_Packages
cpack --config "$build/CPackConfig.cmake" -B "$PWD/build/package" >/dev/null
rm -rf build/package/_CPack_Packages
package=$(echo build/package/ovalith_*_"$arch".deb)
[ -f "$package" ] || { echo "cpack made no $arch package" >&2; exit 1; }

if [ "$lintian" = true ]; then
  # Lintian leaves a database file in TMPDIR; this one is its own, and goes after it.
  lintian_tmp=$(mktemp -d)
  status=0
  TMPDIR=$lintian_tmp lintian --info --display-info --pedantic --fail-on error,warning \
    "$package" || status=$?
  rm -rf "$lintian_tmp"
  [ "$status" -eq 0 ] || exit "$status"
fi
echo "wrote $package"
