#!/usr/bin/env bash
# Builds the Release program with Debian's build flags (hardening included) and packs it with
# CPack into build/package/ovalith_<version>_<arch>.deb, its dependencies worked out by
# dpkg-shlibdeps from the libraries it links. With --lintian, lintian checks the package too and
# any error or warning fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${RUN_PACKAGES[@]}" dpkg-dev file
[ "${1:-}" = --lintian ] && install_missing_packages lintian

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake takes no CPPFLAGS of its own, and _FORTIFY_SOURCE is among them.
cmake -S . -B build/package-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build build/package-release --parallel >/dev/null
rm -rf build/package
cpack --config build/package-release/CPackConfig.cmake -B "$PWD/build/package" >/dev/null
rm -rf build/package/_CPack_Packages
package=$(echo build/package/ovalith_*.deb)
[ -f "$package" ] || { echo "cpack made no package" >&2; exit 1; }

if [ "${1:-}" = --lintian ]; then
  lintian --info --display-info --pedantic --fail-on error,warning "$package"
fi
echo "wrote $package"
