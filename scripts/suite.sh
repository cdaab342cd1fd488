# shellcheck shell=bash
# Sourced by scripts/test.sh and scripts/test-clang.sh: each step of a suite run recorded as it
# ends, the builds of the suite run through CMakePresets.json's workflows, and one summary of it
# all at the end, which a failing step does not cut short.
source scripts/lib/notes.sh
source scripts/lib/build.sh

RESULTS=()
FAILED=0

# start_run: the summary at the end however the run ends, and a stop by Ctrl-C or kill said as
# one. The run's temporary files, its tests' among them, are kept in a folder of its own that
# goes with it: a test that Ctrl-C ends has no time to remove its own. Others may pass through
# the folder, as through /tmp: sway, which a test runs as another user, keeps its socket in a
# folder of its test's inside. at_exit gives finish_run the run's exit status in `$?`.
start_run() {
  local work
  work_folder ovalith-run
  RUN_TMPDIR=$work
  chmod 755 "$RUN_TMPDIR"
  export TMPDIR=$RUN_TMPDIR
  at_exit 'finish_run $?'
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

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

# skip_or_fail_step STEP REASON DETAIL...: a step that cannot run here is skipped with its reason,
# but fails under CI=true, where nothing skips.
skip_or_fail_step() {
  local step=$1
  shift
  if nothing_skips; then
    record_result "$step" failed "$@"
  else
    record_result "$step" skipped "$@"
  fi
}

# Prints a time in seconds as minutes and seconds.
duration() {
  if (($1 < 60)); then echo "$1 s"; else echo "$(($1 / 60)) min $(($1 % 60)) s"; fi
}

# run_workflow NAME CTEST_ARGUMENT...: configures, builds and tests one of CMakePresets.json's
# workflows (its presets are all named NAME) into build/test-NAME, with the Debian package's
# hardening flags, which bring warnings of their own. The configure and build keep their output
# in logs there and show progress; ctest shows its own, a line a test, kept in a log too. It
# records the counts from ctest's closing lines, the failed tests by name from its
# LastTestsFailed.log, and the reasons of the skipped ones from their output in its LastTest.log.
run_workflow() {
  local name=$1 dir=$PWD/build/test-$1 started=$SECONDS status=0
  shift
  local logs=$dir/logs flags=()
  mapfile -t flags < <(hardening_flags)
  use_compiler_cache
  note "$name build: configuring"
  if ! run_logged "configure" "$logs/configure.log" cmake --preset "$name" "${flags[@]}"; then
    record_result "$name" failed "configure failed: $logs/configure.log"
    return
  fi
  note "$name build: compiling the program and the tests"
  if ! run_logged "build" "$logs/build.log" cmake --build --preset "$name"; then
    record_result "$name" failed "build failed: $logs/build.log"
    return
  fi
  note "$name build: running the tests, a line as each ends; the longest (the one-minute soak," \
    "memcheck, lint) end last"
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log" "$dir/Testing/Temporary/LastTest.log"
  ctest --preset "$name" "$@" 2>&1 | tee "$logs/ctest.log" || status=$?
  local counts
  if ! counts=$(test_counts "$logs/ctest.log"); then
    record_result "$name" failed "ctest ended with status $status before its summary: $logs/ctest.log"
    return
  fi
  local details=()
  mapfile -t details < <(failed_tests "$dir"; skip_reasons "$dir/Testing/Temporary/LastTest.log")
  [ "$status" -eq 0 ] || details+=("the tests' output: $dir/Testing/Temporary/LastTest.log")
  local verdict=passed
  [ "$status" -eq 0 ] || verdict=failed
  record_result "$name" "$verdict" "$counts in $(duration $((SECONDS - started)))" "${details[@]}"
}

# The Debian package's build flags (debian/rules asks for every hardening feature), as the
# configure options that set them: the fortified C library calls, the stack protector, relro and
# immediate binding.
hardening_flags() {
  local all=DEB_BUILD_MAINT_OPTIONS=hardening=+all
  echo "-DCMAKE_CXX_FLAGS=$(env "$all" dpkg-buildflags --get CPPFLAGS)" \
    "$(env "$all" dpkg-buildflags --get CXXFLAGS)"
  echo "-DCMAKE_EXE_LINKER_FLAGS=$(env "$all" dpkg-buildflags --get LDFLAGS)"
  echo "-DCMAKE_SHARED_LINKER_FLAGS=$(env "$all" dpkg-buildflags --get LDFLAGS)"
}

# Prints the counts of a ctest run from what it printed ("83 tests: 80 passed, 2 failed, 1
# skipped"); fails where ctest was stopped before its closing line. A skipped test counts among
# ctest's total, a disabled one does not.
test_counts() {
  local total failed skipped
  read -r failed total < <(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$1")
  [ -n "$total" ] || return 1
  skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$1" || true)
  echo "$total tests: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
}

# Prints "failed: NAME" for each test that ctest's last run of build DIR failed, named as googletest
# names it (ctest's name adds a comment with the parameter's value).
failed_tests() {
  local list=$1/Testing/Temporary/LastTestsFailed.log
  [ -f "$list" ] || return 0
  sed -E 's/^[0-9]+:/failed: /; s/  # GetParam\(\) = .*//' "$list"
}

# Prints the reasons that the skipped tests gave in ctest's LOG of their output, each once with
# its count ("skipped 10: Wine is not installed"): googletest prints each on the line after
# "Skipped", the script tests on a line "SKIP: REASON".
skip_reasons() {
  [ -f "$1" ] || return 0
  { grep -A 1 -E ': Skipped$' "$1" | grep -vE ': Skipped$|^--$'
    sed -nE 's/^SKIP: //p' "$1"; } |
    sort | uniq -c | sed -E 's/^ *([0-9]+) (.*)/skipped \1: \2/'
}

# finish_run STATUS, the scripts' EXIT trap: prints the summary however the run ends. A run cut
# short by a signal (STATUS above 128: 130 after Ctrl-C) says that it was stopped and keeps that
# status; one cut short by an error of the script itself (STATUS not 0 with no step failed)
# says so.
finish_run() {
  if (($1 > 128)); then
    record_result "run" stopped "by SIG$(kill -l "$1") before the end: the steps not listed did not end"
  elif [ "$1" -ne 0 ] && [ "$FAILED" -eq 0 ]; then
    record_result "run" failed "stopped early with status $1 (see above)"
  fi
  print_summary "$1"
}

# print_summary STATUS: prints every recorded step and its result, then the run's verdict;
# returns the run's status.
print_summary() {
  echo
  echo "== summary"
  printf '%s\n' "${RESULTS[@]}"
  if (($1 > 128)); then
    echo "== STOPPED before the end (status $1): this run is no verdict"
    return "$1"
  elif [ "$FAILED" -eq 0 ]; then
    echo "== everything passed"
  else
    echo "== FAILED: see the steps marked failed above"
  fi
  return "$FAILED"
}
