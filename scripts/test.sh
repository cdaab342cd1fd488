#!/usr/bin/env bash
# Installs what is missing, cross-builds the program for Windows and builds it for the web, then
# builds and runs the whole suite in two builds, each one of CMakePresets.json's workflows: plain
# (warnings as errors, memcheck, the soak, format and lint checks, the window tests of the
# Windows build under Wine and those of the web build in Chromium and Firefox ESR) and sanitize
# (AddressSanitizer and UndefinedBehaviorSanitizer). The window tests start their own display
# servers, so no display is needed or touched.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"
install_browser_driver

# Without SDL2's source package for this release there is no Windows build: under CI that fails
# the suite, elsewhere the Wine tests skip with that reason. Any other failure of the build fails
# the suite.
echo "== Windows build"
windows_status=0
scripts/build-windows.sh -DOVALITH_WARNINGS_AS_ERRORS=ON || windows_status=$?
case $windows_status in
  0) ;;
  3)
    if [ "${CI:-}" = true ]; then
      echo "FAIL: no SDL2 source to build the Windows program with (see above)" >&2
      exit 3
    fi
    echo "== no Windows build here: its tests under Wine will be skipped" >&2
    rm -f build/windows/ovalith.exe
    ;;
  *) exit "$windows_status" ;;
esac

# The same for the web build, whose tests run in the browsers.
echo "== web build"
web_status=0
scripts/build-web.sh -DOVALITH_WARNINGS_AS_ERRORS=ON || web_status=$?
case $web_status in
  0) ;;
  3)
    if [ "${CI:-}" = true ]; then
      echo "FAIL: no SDL2 source to build the web program with (see above)" >&2
      exit 3
    fi
    echo "== no web build here: its tests in the browsers will be skipped" >&2
    rm -rf build/web
    ;;
  *) exit "$web_status" ;;
esac

# The sanitizers reach neither into the Windows build nor into the web build, so only the plain
# build runs their tests.
for workflow in plain sanitize; do
  echo "== $workflow build"
  cmake --workflow --preset "$workflow"
done
