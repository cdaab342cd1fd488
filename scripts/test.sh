#!/usr/bin/env bash
# Installs what is missing, cross-builds the program for Windows, then builds and runs the whole
# suite twice: a plain build (warnings as errors, memcheck, the soak, format and lint checks, and
# the window tests of the Windows build under Wine) and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. The window tests start their own X servers, so no display is
# needed or touched.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}"

# Without SDL2's source package for this release there is no Windows build, and its tests skip
# with that reason; any other failure of the build fails the suite.
echo "== Windows build"
windows_exe=$PWD/build/windows/ovalith.exe
windows_status=0
scripts/build-windows.sh -DOVALITH_WARNINGS_AS_ERRORS=ON || windows_status=$?
case $windows_status in
  0) ;;
  3)
    echo "== no Windows build here: its tests under Wine will be skipped" >&2
    windows_exe=
    ;;
  *) exit "$windows_status" ;;
esac

# The sanitizers do not reach into the Windows build, so only the plain build runs its tests.
for variant in plain sanitize; do
  sanitize=OFF
  exe=$windows_exe
  if [ "$variant" = sanitize ]; then
    sanitize=ON
    exe=
  fi
  echo "== $variant build"
  cmake -S . -B "build/test-$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DOVALITH_WARNINGS_AS_ERRORS=ON -DOVALITH_SANITIZE="$sanitize" \
    -DOVALITH_WINDOWS_EXE="$exe"
  cmake --build "build/test-$variant" --parallel
  ctest --test-dir "build/test-$variant" --output-on-failure --parallel "$(nproc)"
done
