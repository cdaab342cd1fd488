#!/usr/bin/env bash
# Checks that the builds of the last commit are reproducible, bit for bit:
#   artefacts  the Windows program (build/windows/ovalith.exe), its two downloads, the zip and
#              the installer (build/windows-package), and the web folder (build/web), each
#              built in two clones at paths of different lengths, with different umasks and
#              time zones, the second with an SDL2 of its own rather than the shared cache's,
#              are identical. That SDL2 is built apart, once for each SDL2 source and compiler,
#              and kept in a cache of its own (OVALITH_SECOND_SDL_CACHE, by default
#              /var/cache/ovalith/sdl-second);
#   package    reprotest builds the Debian source package twice, the second time under all the
#              variations it can apply here, and finds no difference.
# Both run unless steps are named as arguments. A difference is shown by diffoscope. Each step
# says how long it took. SOURCE_DATE_EPOCH, where not set, is the last commit's time.
#
# Usage: scripts/check-reproducible.sh [artefacts] [package]
#
# Outside CI a missing tool skips its step, saying why and what to install. Under CI=true what is
# missing is installed, and where it cannot be, the step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
use_commit_time

work_folder ovalith-reproducible
skipped=()

# skip_or_fail_step STEP REASON: fails under CI=true; elsewhere notes STEP as skipped and returns
# 1.
skip_or_fail_step() {
  if nothing_skips; then
    echo "reproducible: $1 cannot run: $2" >&2
    exit 1
  fi
  skipped+=("$1: $2")
  echo "== skipping $1: $2" >&2
  return 1
}

# require STEP PACKAGE...: true where the Debian packages are installed; under CI=true installs
# them; elsewhere skip_or_fail_step.
require() {
  local step=$1 missing
  shift
  ! nothing_skips || install_missing_packages "$@"
  missing=$(missing_packages "$@" | tr '\n' ' ')
  [ -z "$missing" ] || skip_or_fail_step "$step" "it needs ${missing% } (apt-get install ${missing% })"
}

# same NAME A B: true where the files or trees A and B are identical; otherwise shows how they
# differ with diffoscope and returns 1.
same() {
  local name=$1 a=$2 b=$3
  diff -r -q "$a" "$b" >/dev/null && return 0
  echo "reproducible: $name differs between the two builds:" >&2
  diffoscope --no-progress --text - "$a" "$b" | head -n 200 >&2 || true
  return 1
}

# build_clone DIR UMASK [VARIABLE=VALUE...]: clones the last commit into DIR and builds the
# Windows program with its downloads and the web folder there, under UMASK, with the variables
# given. Returns 3 where no SDL2 source package can be had, outside CI.
build_clone() {
  local dir=$1 mask=$2 status=0
  shift 2
  (umask "$mask" && git clone -q "$PWD" "$dir" && cd "$dir" &&
    env "$@" bash scripts/package-windows.sh && env "$@" bash scripts/build-web.sh) \
    >"$dir.log" 2>&1 || status=$?
  if [ "$status" -eq 3 ] && ! nothing_skips; then
    tail -n 1 "$dir.log" >&2
    return 3
  fi
  [ "$status" -eq 0 ] || fail_with_log 1 "$dir.log" "reproducible: the build in $dir failed"
}

check_artefacts() {
  require artefacts git diffoscope-minimal "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}" ||
    return 0
  local begun=$SECONDS first=$work/first/ovalith second=$work/a-longer-path/second/ovalith
  mkdir -p "${first%/*}" "${second%/*}"
  echo "== building the Windows program, its downloads and the web folder in $first" >&2
  if ! build_clone "$first" 0022 TZ=UTC; then
    skipped+=("artefacts: no SDL2 source package to be had")
    return 0
  fi
  echo "== again in $second, under umask 0077, 14 hours east of UTC, with the second SDL2" \
    "($((SECONDS - begun)) s so far)" >&2
  build_clone "$second" 0077 TZ=Pacific/Kiritimati \
    OVALITH_SDL_CACHE="${OVALITH_SECOND_SDL_CACHE:-/var/cache/ovalith/sdl-second}"
  local status=0 download
  same build/windows/ovalith.exe "$first/build/windows/ovalith.exe" \
    "$second/build/windows/ovalith.exe" || status=1
  for download in "$first"/build/windows-package/Ovalith-*-win64{.zip,-setup.exe}; do
    same "build/windows-package/${download##*/}" "$download" \
      "$second/build/windows-package/${download##*/}" || status=1
  done
  same build/web "$first/build/web" "$second/build/web" || status=1
  [ "$status" -eq 0 ] || exit 1
  echo "reproducible: the Windows program, its zip and installer, and the web folder are" \
    "identical ($((SECONDS - begun)) s)"
}

# reprotest's num_cpus variation runs the build on the CPUs numbered from 0 up to the count this
# run may use, whichever CPUs those are: under `taskset -c 2,3` it would take 0 and 1. This
# taskset, first on reprotest's PATH, reads those numbers as places in the list of CPUs given.
make_taskset() {
  local bin=$1 given=() range
  for range in $(sed -n 's/^Cpus_allowed_list:\s*//p' /proc/self/status | tr , ' '); do
    mapfile -t -O ${#given[@]} given < <(seq "${range%-*}" "${range#*-}")
  done
  mkdir -p "$bin"
  {
    echo '#!/bin/bash'
    echo "given=(${given[*]})"
    cat <<'EOF'
# taskset -a -c PLACES COMMAND...
cpus=()
for place in ${3//,/ }; do cpus+=("${given[place]}"); done
IFS=,
exec /usr/bin/taskset -a -c "${cpus[*]}" "${@:4}"
EOF
  } >"$bin/taskset"
  chmod +x "$bin/taskset"
}

# reprotest copies the tree it is given: a clone keeps the work tree's build folders out of it.
# Its builds leave the build-time tests out (nocheck), as Debian allows only where that changes
# no package: they write nothing into it, and on one CPU they would take minutes. And
# dpkg-buildpackage would run as many jobs as the machine has CPUs online, whatever the CPUs the
# build was given; -J$(nproc), read inside reprotest's taskset, makes the jobs vary with them.
# shellcheck disable=SC2016 # $(nproc) is for reprotest's shell, inside its taskset
BUILD_COMMAND='DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -Pnocheck --no-sign -b -J$(nproc)'

check_package() {
  require package git reprotest diffoscope-minimal disorderfs faketime dpkg-dev || return 0
  local begun=$SECONDS source=$work/package/ovalith unmet needed
  git clone -q "$PWD" "$source"
  [ -f "$source/debian/control" ] ||
    skip_or_fail_step package "the last commit has no debian/ to build" || return 0
  # Under CI the one installer installs the build's dependencies, save the tests' (-P nocheck), with
  # debhelper and build-essential, which dpkg-checkbuilddeps asks for too, and the check is made
  # again: what it still finds unmet (a version, say) fails the step.
  if ! unmet=$(cd "$source" && dpkg-checkbuilddeps -P nocheck 2>&1) && nothing_skips; then
    mapfile -t needed < <(cd "$source" && control_build_depends program)
    install_missing_packages build-essential debhelper "${needed[@]}"
    unmet=$(cd "$source" && dpkg-checkbuilddeps -P nocheck 2>&1) || true
  fi
  [ -z "$unmet" ] || skip_or_fail_step package "${unmet#dpkg-checkbuilddeps: error: }" || return 0
  # All of reprotest's variations but user_group, which needs a second account on the machine
  # to build as; this script adds none. domain_host changes the host name in a user namespace,
  # which cannot be made in a chroot; its other way, through sudo, passes sudo an option (-h)
  # that sudo 1.9 refuses.
  local variations=+all,-user_group
  if ! unshare -r --uts true 2>/dev/null; then
    variations+=,-domain_host
    echo "== reprotest keeps the host name: no user namespace can be made here" >&2
  fi
  make_taskset "$work/bin"
  echo "== reprotest: building the source package twice, the second under $variations" >&2
  local status=0
  (cd "$work/package" && PATH=$work/bin:$PATH reprotest --verbosity 1 \
    --store-dir "$work/reprotest" --variations="$variations" \
    --auto-preset-expr "_.set.build_command('$BUILD_COMMAND')" ovalith -- null) \
    >"$work/reprotest.log" 2>&1 || status=$?
  # reprotest: 1 where the builds differ (its log ends with diffoscope's account), 125 where a
  # build failed.
  if [ "$status" -ne 0 ]; then
    tail -n 200 "$work/reprotest.log" >&2
    [ "$status" -eq 1 ] && echo "reproducible: the source package's two builds differ" >&2
    [ "$status" -ne 1 ] && echo "reproducible: reprotest could not build (status $status)" >&2
    exit 1
  fi
  sed -n 's/^INFO:reprotest.build://p' "$work/reprotest.log" | grep -i variation >&2 || true
  echo "reproducible: reprotest found the source package reproducible ($((SECONDS - begun)) s)"
}

main() {
  local steps=("$@") step reason
  [ ${#steps[@]} -gt 0 ] || steps=(artefacts package)
  for step in "${steps[@]}"; do
    case $step in
      artefacts) check_artefacts ;;
      package) check_package ;;
      *) echo "usage: $0 [artefacts] [package]" >&2; exit 2 ;;
    esac
  done
  for reason in "${skipped[@]}"; do echo "reproducible: skipped $reason"; done
}

main "$@"
