#!/usr/bin/env bash
# Builds the Debian source package of the committed HEAD, then its binary package for ARCH (by
# default this machine's) in a fresh Debian SUITE root that mmdebstrap makes for the build alone:
# the buildd variant (essential, apt, build-essential), the package's build dependencies and
# ccache, nothing else. The build runs as an unprivileged user with the network cut, on the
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
source scripts/lib.sh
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
work=$(mktemp -d "${TMPDIR:-/tmp}/ovalith-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"

echo "== the source package of $(git rev-parse --short HEAD)" >&2
git archive --prefix="ovalith-$version/" HEAD | tar -C "$work" -xf -
(cd "$work" && dpkg-source --build "ovalith-$version" >/dev/null)
cp "$work/ovalith_$version.dsc" "$work/ovalith_$version.tar.xz" "$out/"

architectures=$native
include=()
profiles=()
options="parallel=$(nproc)"
if [ "$arch" != "$native" ]; then
  architectures=$native,$arch
  include=(--include="crossbuild-essential-$arch")
  profiles=(--build-profiles=cross,nocheck)
  options="$options nocheck"
fi
# The commands below run inside the root; "$1" is the root's path in mmdebstrap's hooks.
build_dependencies="apt-get build-dep --yes --host-architecture $arch ${profiles[*]} \
  /build/ovalith_$version.dsc"
compiler_cache=${OVALITH_ROOT_CACHE:-/var/cache/ovalith/roots}/package/$suite-$arch
mkdir -p "$compiler_cache"
build="cd /build && dpkg-source --extract ovalith_$version.dsc source >/dev/null && cd source &&
  DEB_BUILD_OPTIONS='$options' SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH CCACHE_DIR=/ccache \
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
mmdebstrap --variant=buildd --architectures="$architectures" "${include[@]}" --include=ccache \
  --customize-hook='mkdir "$1/build" "$1/ccache"' \
  --customize-hook="copy-in $out/ovalith_$version.dsc $out/ovalith_$version.tar.xz /build" \
  --customize-hook="chroot \"\$1\" $build_dependencies" \
  --customize-hook='chroot "$1" useradd --create-home builder' \
  --customize-hook='chroot "$1" chown -R builder: /build' \
  --customize-hook="unshare --mount --net sh -c 'mount --bind $compiler_cache \"\$1/ccache\" &&
    chroot \"\$1\" chown -R builder: /ccache &&
    chroot --userspec=builder:builder \"\$1\" env HOME=/home/builder sh -c \"\$2\"' _ \"\$1\" \"$build\" \
    >$work/build.log 2>&1 || { tail -n 60 $work/build.log; exit 1; }" \
  --customize-hook='chroot "$1" apt-get install --yes --no-install-recommends lintian >/dev/null' \
  --customize-hook="chroot --userspec=builder:builder \"\$1\" sh -c 'cd /build && $lint'" \
  --customize-hook="sync-out /build $out" \
  "${ROOT_PROXY_OPTIONS[@]}" "$suite" /dev/null "deb $ROOT_ARCHIVE $suite main" \
  >"$work/mmdebstrap.log" 2>&1 || status=$?
cp "$work/build.log" "$out/build.log" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  tail -n 80 "$work/mmdebstrap.log" >&2
  echo "the $arch package did not build, or lintian found something, in $suite (status $status)" >&2
  exit "$status"
fi
rm -rf "$out/source"
# The build user's files, copied out with its ids, become the caller's.
chown -R "$(id -u):$(id -g)" "$out"
grep -E 'tests passed|tests failed' "$out/build.log" >&2 || true
echo "== $suite $arch: built and lintian-clean in $((SECONDS - started)) s: $out" >&2
