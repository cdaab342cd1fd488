#!/usr/bin/env bash
# Builds the Debian source package of the committed HEAD, then its binary package for ARCH (by
# default this machine's) in a clean Debian SUITE root: one that mmdebstrap makes once and keeps
# (scripts/roots.sh), with the buildd variant (essential, apt, build-essential), the package's
# build dependencies and ccache, nothing else, and that each build sees through an overlay of its
# own, which goes after it. The build runs as an unprivileged user with the network cut, on the
# processors this script was given; an ARCH other than this machine's is cross-built with the
# cross and nocheck profiles. Its compiles go through ccache, whose cache is kept between builds in
# OVALITH_ROOT_CACHE/package/SUITE-ARCH (by default under /var/cache/ovalith/roots) and mounted
# for the build alone; ccache gives back an object only for the same compiler, flags, directory
# and preprocessed source, and is no build dependency of the package. Then that release's
# lintian checks the source and binary packages, pedantic, and any tag it prints fails the
# build. The time stamps come from the last commit.
# Writes build/debian/SUITE-ARCH/: the .dsc and its tarball, the .debs, .buildinfo, .changes and
# the build's log.
# Usage: scripts/build-source-package.sh SUITE [ARCH]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/lib/host-archive.sh
source scripts/roots.sh
suite=${1:?usage: scripts/build-source-package.sh SUITE [ARCH]}
native=$(dpkg --print-architecture)
arch=${2:-$native}
if [ "$(id -u)" -ne 0 ]; then
  echo "mmdebstrap makes the build root as root here. Run:" >&2
  echo "  sudo $0 $*" >&2
  exit 1
fi
install_missing_packages mmdebstrap dpkg-dev git
use_host_archive
git diff --quiet HEAD ||
  echo "note: this builds the committed HEAD, not the changes in the tree" >&2

use_commit_time
version=$(dpkg-parsechangelog -S Version)
out="$PWD/build/debian/$suite-$arch"
work_folder ovalith-deb
rm -rf "$out"
mkdir -p "$out"

echo "== the source package of $(git rev-parse --short HEAD)" >&2
git archive --prefix="ovalith-$version/" HEAD | tar -C "$work" -xf -
(cd "$work" && dpkg-source --build "ovalith-$version" >/dev/null)
cp "$work/ovalith_$version.dsc" "$work/ovalith_$version.tar.xz" "$out/"

architectures=$native
include=()
profiles=()
build_options="parallel=$(nproc)"
if [ "$arch" != "$native" ]; then
  architectures=$native,$arch
  include=(--include="crossbuild-essential-$arch")
  # shellcheck disable=SC2054 # one option, whose value lists the two profiles
  profiles=(--build-profiles=cross,nocheck)
  build_options="$build_options nocheck"
fi
# The build root: the buildd variant, the build dependencies that apt-get build-dep installs for
# this source, ccache and the build's user, made once for each suite, day, architecture and
# source stanza of debian/control, where the build dependencies are. lintian has a root of its
# own, so that the build's holds nothing else. "$1" is the root's path in mmdebstrap's hooks.
root_options=(--variant=buildd --architectures="$architectures" "${include[@]}" --include=ccache
  "${ROOT_PROXY_OPTIONS[@]}")
use_pristine_root "$suite" "build-$suite-$arch" "${root_options[@]}" \
  --customize-hook="copy-in $out/ovalith_$version.dsc /tmp" \
  --customize-hook="chroot \"\$1\" apt-get build-dep --yes --host-architecture $arch \
    ${profiles[*]} /tmp/ovalith_$version.dsc" \
  --customize-hook="rm \"\$1/tmp/ovalith_$version.dsc\"" \
  --customize-hook="chroot \"\$1\" useradd --create-home builder" \
  < <(printf '%s\n' "${root_options[@]}" "${profiles[@]}"; sed '/^$/q' debian/control)
build_root=$PRISTINE_ROOT
lint_options=(--variant=minbase --include=lintian "${ROOT_PROXY_OPTIONS[@]}")
use_pristine_root "$suite" "lintian-$suite" "${lint_options[@]}" \
  --customize-hook="chroot \"\$1\" useradd --create-home builder" \
  < <(printf '%s\n' "${lint_options[@]}")
lint_root=$PRISTINE_ROOT
use_run_directory "package-$suite-$arch"
run=$RUN_DIRECTORY

compiler_cache=${OVALITH_ROOT_CACHE:-/var/cache/ovalith/roots}/package/$suite-$arch
mkdir -p "$compiler_cache"
build="cd /build && dpkg-source --extract ovalith_$version.dsc source >/dev/null && cd source &&
  DEB_BUILD_OPTIONS='$build_options' SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH CCACHE_DIR=/ccache \
  CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
  dpkg-buildpackage --build=binary --host-arch=$arch ${profiles[*]} --no-sign"
# Every tag lintian prints fails the build, but one: bookworm's lintian knows policy up to 4.6.2
# and can only say that the package follows a newer one (4.7.2, trixie's).
lint="lintian --pedantic --info --display-experimental --suppress-tags newer-standards-version \
  --fail-on error,warning,info,pedantic,experimental /build/ovalith_$version.dsc \
  /build/ovalith_${version}_$arch.changes >/build/lintian.log; status=\$?; cat /build/lintian.log; \
  exit \$status"

echo "== building the $arch package in a fresh $suite root, offline" >&2
started=$SECONDS
status=0
# Both roots' mounts live in a namespace of their own, as does every process of the build, and go
# with it however it ends.
# shellcheck disable=SC2016 # the script is expanded by the bash that it is given to
unshare --mount --pid --fork --kill-child -- bash -c '
  set -e
  run=$1 build_root=$2 lint_root=$3 compiler_cache=$4 work=$5 out=$6 build=$7 lint=$8
  builder=(/usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/home/builder LANG=C.UTF-8
    ${CI:+CI=$CI})
  source scripts/roots.sh
  mount_root "$build_root" "$run/build"
  mount_root "$lint_root" "$run/lint"
  built=$run/build/root/build
  mkdir "$built" "$run/lint/root/build"
  cp "$out"/ovalith_*.dsc "$out"/ovalith_*.tar.xz "$built/"
  mkdir "$run/build/root/ccache"
  mount --bind "$compiler_cache" "$run/build/root/ccache"
  chroot "$run/build/root" chown -R builder: /build /ccache
  if ! unshare --net chroot --userspec=builder:builder "$run/build/root" "${builder[@]}" \
    sh -c "$build" >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log"
    exit 1
  fi
  find "$built" -maxdepth 1 -type f -exec cp -t "$out" {} +
  find "$built" -maxdepth 1 -type f -exec cp -t "$run/lint/root/build" {} +
  chroot "$run/lint/root" chown -R builder: /build
  chroot --userspec=builder:builder "$run/lint/root" "${builder[@]}" sh -c "cd /build && $lint"
  cp "$run/lint/root/build/lintian.log" "$out/"
' _ "$run" "$build_root" "$lint_root" "$compiler_cache" "$work" "$out" "$build" "$lint" \
  >"$work/package.log" 2>&1 || status=$?
rm -rf --one-file-system "$run"
cp "$work/build.log" "$out/build.log" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  tail -n 80 "$work/package.log" >&2
  echo "the $arch package did not build, or lintian found something, in $suite (status $status)" >&2
  exit "$status"
fi
# The build user's files, copied out with its ids, become the caller's.
chown -R "$(id -u):$(id -g)" "$out"
grep -E 'tests passed|tests failed' "$out/build.log" >&2 || true
echo "== $suite $arch: built and lintian-clean in $((SECONDS - started)) s: $out" >&2
