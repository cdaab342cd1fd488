#!/usr/bin/env bash
# Installs what is missing, cross-builds the program for Windows, then builds and runs the whole
# suite in two builds, each one of CMakePresets.json's workflows: plain (warnings as errors,
# memcheck, the soak, format and lint checks, and the window tests of the Windows build under
# Wine) and sanitize (AddressSanitizer and UndefinedBehaviorSanitizer). The window tests start
# their own display servers, so no display is needed or touched.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${TEST_PACKAGES[@]}"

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

# Under CI, where nothing else runs beside it, the run must leave nothing in /tmp and nothing
# running.
if [ "${CI:-}" = true ]; then
  mkdir -p build
  scripts/leftovers.sh record build/leftovers-before
fi

# The sanitizers do not reach into the Windows build, so only the plain build runs its tests.
for workflow in plain sanitize; do
  echo "== $workflow build"
  cmake --workflow --preset "$workflow"
done

if [ "${CI:-}" = true ]; then
  scripts/leftovers.sh check build/leftovers-before
fi
