#!/usr/bin/env bash
# Checks the project's sources against .clang-format and .clang-tidy, and checks its shell
# scripts with shellcheck; BUILD_DIR holds the compile_commands.json that clang-tidy reads.
# Usage: scripts/lint.sh BUILD_DIR [JOBS]
#
# Both run in the version each Debian release ships (14 on 12, 19 on 13, 21 on unstable), and the
# suite runs on all three, so the sources are kept a fixed point of every one of them: a
# construct that two versions of clang-format lay out differently is rewritten until they agree,
# and a check that a newer clang-tidy adds is obeyed or turned off in .clang-tidy with a reason.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/notes.sh
build_dir=$1
# As many clang-tidy processes as the test was given processors (CTest's PROCESSORS), or as this
# machine has.
jobs=${2:-$(nproc)}
# Without the tools there is no judging the sources: a skip (CTest's SKIP_RETURN_CODE) that says
# why, or under CI a failure.
for tool in clang-format clang-tidy shellcheck; do
  command -v "$tool" >/dev/null || skip_or_fail "$tool is not installed"
done
mapfile -t sources < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' |
  grep -v -e keep_modules_loaded.cpp -e sanitizer_options.cpp)

# Every file that bash or sh runs (its first line names one) or that one sources (it names its
# shell to shellcheck); not debian/rules, a makefile.
mapfile -t scripts < <(find scripts tests .ci debian -type f ! -path '*/node_modules/*' |
  sort | while IFS= read -r file; do
    head -n 1 "$file" | grep -qE '^#!.*[/ ](ba)?sh$|^# shellcheck shell=' && echo "$file"
  done)

# A check's verdict of clean is kept under a key of all that it depends on, in OVALITH_LINT_CACHE
# (by default ~/.cache/ovalith-lint), so that the same files on the same system are not read
# again; a change to any of it reads them all. Both checks take minutes on a loaded machine.
cache=${OVALITH_LINT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ovalith-lint}

# unless_clean_before NAME KEY_FUNCTION CHECK...: runs CHECK unless what KEY_FUNCTION prints was
# found clean before.
unless_clean_before() {
  local name=$1 verdict
  verdict=$cache/$("$2" | sha256sum | cut -c 1-32)
  shift 2
  if [ -f "$verdict" ]; then
    echo "$name found these files clean before, on this system: $verdict"
  elif "$@"; then
    # A cache that cannot be written only costs the next run its time.
    { mkdir -p "$cache" && touch "$verdict"; } 2>/dev/null || true
  else
    return 1
  fi
}

# clang-tidy's verdict depends on the tool and its configuration, the compile commands (this
# clone's path left out), every source of the project, and the installed packages, whose headers
# the units include.
tidy_key() {
  clang-tidy --version
  cat .clang-tidy "${sources[@]}"
  sed "s|$PWD|.|g" "$build_dir/compile_commands.json"
  dpkg-query -W
}
# clang-tidy counts the warnings it filtered out of system headers; only its findings matter.
run_clang_tidy() {
  printf '%s\n' "${units[@]}" | xargs -P "$jobs" -n 1 clang-tidy -p "$build_dir" --quiet \
    2> >(grep -v 'warnings generated\.$' >&2)
}
# The verdict of shellcheck depends on the tool, the scripts, and every file named as shell that
# they may source.
shellcheck_key() {
  shellcheck --version
  find scripts tests .ci debian -name '*.sh' ! -path '*/node_modules/*' | sort |
    xargs sha256sum "${scripts[@]}"
}

status=0
clang-format --dry-run --Werror "${sources[@]}" || status=1
# At its default severity, every finding counts; -x follows the files that the scripts source.
unless_clean_before shellcheck shellcheck_key shellcheck -x "${scripts[@]}" || status=1
unless_clean_before clang-tidy tidy_key run_clang_tidy || status=1
# Only the facade calls SDL2: no other object of the program may name an SDL2 function.
mapfile -t objects < <(find "$build_dir/CMakeFiles/ovalith_core.dir" \
  "$build_dir/CMakeFiles/ovalith.dir" -name '*.o' ! -name 'sdl.cpp.o')
if [ ${#objects[@]} -lt 5 ]; then
  echo "the program's objects are not in $build_dir" >&2
  status=1
fi
for object in "${objects[@]}"; do
  calls=$(nm -u "$object" | awk '$2 ~ /^SDL_/ { print $2 }' | tr '\n' ' ')
  if [ -n "$calls" ]; then
    echo "$object calls SDL2 past the facade: $calls" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1
echo "clean under $(clang-format --version | grep -o 'version [0-9.]*' | sed 's/version/clang-format/')" \
  "and $(clang-tidy --version | grep -o 'version [0-9.]*' | sed 's/version/clang-tidy/'): ${#sources[@]} files;" \
  "under shellcheck $(shellcheck --version | sed -n 's/^version: //p'): ${#scripts[@]} scripts"
