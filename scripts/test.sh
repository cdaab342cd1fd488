#!/usr/bin/env bash
# Installs what is missing, cross-builds the program for Windows and builds it for the web, then
# builds and runs the whole suite in two builds, each one of CMakePresets.json's workflows: plain
# (warnings as errors, memcheck, the soak, format and lint checks, the window tests of the
# Windows build under Wine and those of the web build in Chromium and Firefox ESR) and sanitize
# (AddressSanitizer and UndefinedBehaviorSanitizer). The window tests start their own display
# servers, so no display is needed or touched. Every step runs whatever the others did, and the
# run ends with one summary: each build's result, its tests' counts and the failed ones by name.
# It exits 1 when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/lib/browsers.sh
source scripts/suite.sh
start_run
# All in one install, so that apt reads its lists and sets packages up once. A node that is not
# Debian's brings its own npm.
npm=()
command -v npm >/dev/null 2>&1 || npm=(npm)
install_missing_packages "${TEST_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
  "${WEB_PACKAGES[@]}" "${npm[@]}"
check_cmake_version
note "the whole suite: the Windows and web builds, the browsers' driver, then the plain and" \
  "sanitize builds and their tests; a first run builds SDL2 for Windows and the web too"

# cross_build STEP TESTS SCRIPT: one of the builds that the plain build's TESTS run. Without
# SDL2's source package for this release (status 3) it is skipped outside CI, and so are those
# tests; any other failure fails it. Either way no older build is left for the tests to find.
cross_build() {
  local step=$1 tests=$2 output=$3 started=$SECONDS status=0
  shift 3
  note "$step"
  "$@" -DOVALITH_WARNINGS_AS_ERRORS=ON || status=$?
  case $status in
    0) record_result "$step" passed "$output in $(duration $((SECONDS - started)))" ;;
    3) skip_or_fail_step "$step" "no SDL2 source package to build it with (see above), nor $tests" ;;
    *) record_result "$step" failed "did not build (see above), nor $tests" ;;
  esac
  [ "$status" -eq 0 ] || rm -rf "$output"
}
# The Windows program and its two downloads, the zip and the installer, which the tests under
# Wine install and run.
cross_build "windows build" "the tests under Wine" "$PWD/build/windows/ovalith.exe" \
  scripts/package-windows.sh
cross_build "web build" "the tests in the browsers" "$PWD/build/web" scripts/build-web.sh

# The browsers and their driver. A browser older than the driver was made for fails each of its
# tests with the same protocol error, so they are left out, with the reason: outside CI the
# step is skipped, under CI it fails.
left_out=()
if [ -d build/web ]; then
  if ! install_browser_driver; then
    skip_or_fail_step "browsers" "the browser driver could not be installed (see above)"
  else
    mapfile -t problems < <(browser_problems)
    for problem in "${problems[@]}"; do
      browser=${problem%% *}
      left_out+=("${browser%-esr}")
      skip_or_fail_step "browsers" "${problem%%$'\t'*}: its tests are left out" "${problem#*$'\t'}"
    done
    [ ${#problems[@]} -gt 0 ] || record_result "browsers" passed \
      "$(chromium --version 2>/dev/null), $(firefox-esr --version 2>/dev/null)"
  fi
fi

browser_tests=()
[ ${#left_out[@]} -eq 0 ] || browser_tests=(-LE "^($(IFS='|' && echo "${left_out[*]}"))$")

# The sanitizers reach neither into the Windows build nor into the web build, so only the plain
# build runs their tests. The sanitize build runs whatever became of the plain one.
run_workflow plain "${browser_tests[@]}"
run_workflow sanitize

exit "$FAILED"
