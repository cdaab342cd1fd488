# Sourced by scripts/test.sh and scripts/test-clang.sh: each step of a suite run recorded as it
# ends, the builds of the suite run through CMakePresets.json's workflows, and one summary of it
# all at the end, which a failing step does not cut short.

RESULTS=()
FAILED=0

# record_result STEP VERDICT DETAIL...: VERDICT is passed, failed or skipped; a failed step makes
# the run's status 1. Each further DETAIL is a line of its own under the first.
record_result() {
  local step=$1 verdict=$2 line
  shift 2
  RESULTS+=("$(printf '   %-14s %-8s %s' "$step" "$verdict" "$1")")
  shift
  for line in "$@"; do
    RESULTS+=("$(printf '   %-23s %s' "" "$line")")
  done
  [ "$verdict" != failed ] || FAILED=1
}

# skip_or_fail STEP REASON DETAIL...: a step that cannot run here is skipped with its reason, but
# fails under CI=true, where nothing skips.
skip_or_fail() {
  local step=$1
  shift
  if [ "${CI:-}" = true ]; then
    record_result "$step" failed "$@"
  else
    record_result "$step" skipped "$@"
  fi
}

# Prints a time in seconds as minutes and seconds.
duration() {
  if (($1 < 60)); then echo "$1 s"; else echo "$(($1 / 60)) min $(($1 % 60)) s"; fi
}

# run_workflow NAME CONFIGURE_ESTIMATE BUILD_ESTIMATE TEST_ESTIMATE CTEST_ARGUMENT...: configures,
# builds and tests one of CMakePresets.json's workflows (its presets are all named NAME) into
# build/test-NAME. The configure and build keep their output in logs there and show progress;
# ctest shows its own, a line a test. It records the counts from ctest's JUnit file, the failed
# tests by name from its LastTestsFailed.log and the reasons of the skipped ones from their
# output in the JUnit file.
run_workflow() {
  local name=$1 dir=build/test-$1 started=$SECONDS status=0
  local configure=$2 build=$3 tests=$4
  shift 4
  local logs=$dir/logs
  use_compiler_cache
  note "$name build: configuring ($configure)"
  if ! run_logged "configure" "$logs/configure.log" cmake --preset "$name"; then
    record_result "$name" failed "configure failed: $logs/configure.log"
    return
  fi
  note "$name build: compiling the program and the tests ($build)"
  if ! run_logged "build" "$logs/build.log" cmake --build --preset "$name"; then
    record_result "$name" failed "build failed: $logs/build.log"
    return
  fi
  note "$name build: running the tests ($tests)"
  rm -f "$logs/junit.xml" "$dir/Testing/Temporary/LastTestsFailed.log"
  ctest --preset "$name" --output-junit "$PWD/$logs/junit.xml" "$@" || status=$?
  if [ ! -f "$logs/junit.xml" ]; then
    record_result "$name" failed "ctest ended with status $status before it wrote its results"
    return
  fi
  local details=()
  mapfile -t details < <(failed_tests "$dir"; skip_reasons "$logs/junit.xml")
  [ "$status" -eq 0 ] || details+=("the tests' output: $dir/Testing/Temporary/LastTest.log")
  local verdict=passed
  [ "$status" -eq 0 ] || verdict=failed
  record_result "$name" "$verdict" \
    "$(test_counts "$logs/junit.xml") in $(duration $((SECONDS - started)))" "${details[@]}"
}

# Prints the counts of ctest's JUnit file: "83 tests: 80 passed, 2 failed, 1 skipped".
test_counts() {
  local head name count=()
  head=$(sed -n '/<testsuite/,/>/p' "$1" | tr '\n\t' '  ')
  for name in tests failures skipped disabled; do
    [[ $head =~ \ $name=\"([0-9]+)\" ]] && count+=("${BASH_REMATCH[1]}") || count+=(0)
  done
  echo "${count[0]} tests: $((count[0] - count[1] - count[2] - count[3])) passed," \
    "${count[1]} failed, ${count[2]} skipped"
}

# Prints "failed: NAME" for each test that ctest's last run of build DIR failed, named as googletest
# names it (ctest's name adds a comment with the parameter's value).
failed_tests() {
  local list=$1/Testing/Temporary/LastTestsFailed.log
  [ -f "$list" ] || return 0
  sed -E 's/^[0-9]+:/failed: /; s/  # GetParam\(\) = .*//' "$list"
}

# Prints the reasons that the skipped tests of a JUnit file gave, each once with its count
# ("skipped 10: Wine is not installed"): googletest prints each on the line after "Skipped", the
# script tests on a line "SKIP: REASON".
skip_reasons() {
  { grep -A 1 -E ': Skipped$' "$1" | grep -vE ': Skipped$|^--$'
    sed -nE 's/^[[:space:]]*(<system-out>)?SKIP: //p' "$1"; } |
    sed -e 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g' |
    sort | uniq -c | sed -E 's/^ *([0-9]+) (.*)/skipped \1: \2/'
}

# finish_run STATUS, the scripts' EXIT trap: prints the summary however the run ends; a run cut
# short by an error of the script itself (STATUS not 0 with no step failed) says so.
finish_run() {
  [ "$1" -eq 0 ] || [ "$FAILED" -ne 0 ] ||
    record_result "run" failed "stopped early with status $1 (see above)"
  print_summary
}

# Prints every recorded step and its result, then the run's verdict; returns the run's status.
print_summary() {
  echo
  echo "== summary"
  printf '%s\n' "${RESULTS[@]}"
  if [ "$FAILED" -eq 0 ]; then
    echo "== everything passed"
  else
    echo "== FAILED: see the steps marked failed above"
  fi
  return "$FAILED"
}
