#!/usr/bin/env bash
# Installs what is missing, cross-builds the program for Windows and builds it for the web, then
# builds and runs the whole suite twice: a plain build (warnings as errors, memcheck, the soak,
# format and lint checks, the window tests of the Windows build under Wine and those of the web
# build in Chromium and Firefox ESR) and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. The window tests start their own X servers, so no display is
# needed or touched.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"
install_browser_driver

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

# Outside CI, where no SDL2 source package can be had, the browser tests are left out with that
# reason; any other failure to build for the web, and any at all under CI, fails the suite.
echo "== web build"
web_dir=$PWD/build/web
web_status=0
scripts/build-web.sh -DOVALITH_WARNINGS_AS_ERRORS=ON || web_status=$?
if [ "$web_status" -eq 3 ] && [ "${CI:-}" != true ]; then
  echo "== no web build here: the browser tests are left out" >&2
  web_dir=
elif [ "$web_status" -ne 0 ]; then
  exit "$web_status"
fi

# The sanitizers reach neither into the Windows build nor into the web build, so only the plain
# build runs their tests.
for variant in plain sanitize; do
  sanitize=OFF
  exe=$windows_exe
  web=$web_dir
  if [ "$variant" = sanitize ]; then
    sanitize=ON
    exe=
    web=
  fi
  echo "== $variant build"
  cmake -S . -B "build/test-$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DOVALITH_WARNINGS_AS_ERRORS=ON -DOVALITH_SANITIZE="$sanitize" \
    -DOVALITH_WINDOWS_EXE="$exe" -DOVALITH_WEB_DIR="$web"
  cmake --build "build/test-$variant" --parallel
  ctest --test-dir "build/test-$variant" --output-on-failure --parallel "$(nproc)"
done
