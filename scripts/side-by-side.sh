#!/usr/bin/env bash
# Runs commands all at once with GNU parallel, each with its output kept in a log of its own.
# Standard input holds one run a line: its name, a tab, and its command as shell words. Once all
# have ended, for each run in that order: where it failed, its log whole; else the lines of its
# log that match SUMMARY (an extended regular expression); and how long it took. The last line
# is "N passed, N failed". It exits 1 when any run failed.
# Usage: scripts/side-by-side.sh SUMMARY <RUNS
set -euo pipefail
# shellcheck source=debian/tests/work.sh
source "$(dirname "$0")/../debian/tests/work.sh"
summary=$1
if ! command -v parallel >/dev/null; then
  echo "This needs GNU parallel: apt-get install parallel" >&2
  exit 1
fi
work_folder ovalith-runs
# Stopped, parallel ends the runs; what they had done is no verdict.
trap 'echo "== stopped by SIGINT before the runs ended: no verdict"; exit 130' INT
trap 'echo "== stopped by SIGTERM before the runs ended: no verdict"; exit 143' TERM
cat >"$work/runs"
started=$SECONDS
# Every run starts at once (--jobs 0), and a failed one stops none of the others (--halt never).
# The joblog has each run's status and time, by its line in the input.
parallel --will-cite --jobs 0 --halt never --joblog "$work/joblog" --colsep '\t' \
  "eval {2} >$work/{1}.log 2>&1 </dev/null" <"$work/runs" || true

declare -A ended=()
while IFS=$'\t' read -r line _ _ runtime _ _ status signal _; do
  ended[$line]="$status $signal ${runtime%.*}"
done < <(tail -n +2 "$work/joblog")
passed=0
failed=0
line=0
while IFS=$'\t' read -r name _; do
  line=$((line + 1))
  read -r status signal seconds <<<"${ended[$line]:-none none 0}"
  if [ "$status" = 0 ] && [ "$signal" = 0 ]; then
    grep -E "$summary" "$work/$name.log" || true
    echo "== $name passed in $seconds s"
    passed=$((passed + 1))
  else
    cat "$work/$name.log" 2>/dev/null || true
    # A log that does not end its last line would run into the verdict.
    [ -z "$(tail -c 1 "$work/$name.log" 2>/dev/null)" ] || echo
    echo "== $name FAILED with status $status (signal $signal) after $seconds s"
    failed=$((failed + 1))
  fi
done <"$work/runs"
echo "== all the runs took $((SECONDS - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
