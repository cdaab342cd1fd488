#!/usr/bin/env bash
# Runs the package's autopkgtests (debian/tests/control) with autopkgtest itself, on the package
# that scripts/build-source-package.sh built into build/debian/SUITE-ARCH, in a fresh Debian
# SUITE root (essential and apt, nothing of the build): a pristine root that mmdebstrap makes once
# and keeps (scripts/roots.sh), seen through an overlay of the run's own, which goes after it. The
# testbed is that root through autopkgtest's chroot server, which needs root here; the root has
# a PID namespace, /proc, /tmp and /dev/shm of its own, so nothing started inside outlives the run.
# autopkgtest's summary, log and each test's output are kept in build/debian/SUITE-ARCH/autopkgtest.
# Usage: scripts/autopkgtest.sh SUITE [ARCH]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/host-archive.sh
source scripts/roots.sh
suite=${1:?usage: scripts/autopkgtest.sh SUITE [ARCH]}
arch=${2:-$(dpkg --print-architecture)}
if [ "$(id -u)" -ne 0 ]; then
  echo "the testbed is a chroot, which needs root. Run:" >&2
  echo "  sudo $0 $*" >&2
  exit 1
fi
install_missing_packages autopkgtest mmdebstrap
use_host_archive
built="$PWD/build/debian/$suite-$arch"
version=$(dpkg-parsechangelog -S Version)
package="$built/ovalith_${version}_$arch.deb"
[ -f "$package" ] || { echo "no $package: run scripts/build-source-package.sh $*" >&2; exit 1; }

echo "== a fresh $suite root for autopkgtest" >&2
testbed_options=(--variant=apt --architectures="$arch" "${ROOT_PROXY_OPTIONS[@]}")
use_pristine_root "$suite" "testbed-$suite-$arch" "${testbed_options[@]}" \
  < <(printf '%s\n' "${testbed_options[@]}")
testbed=$PRISTINE_ROOT
use_run_directory "testbed-$suite-$arch"
run=$RUN_DIRECTORY
at_exit "rm -rf --one-file-system $(printf %q "$run")"

rm -rf "$built/autopkgtest"
# autopkgtest's own limits are fixed times (100 s for a short step such as apt-get's dry run),
# which apt alone outlasted on two loaded cores; ten times them is still a bound on a hang.
echo "== autopkgtest of $(basename "$package") in it" >&2
status=0
# shellcheck disable=SC2016 # the script is expanded by the bash that it is given to
unshare --mount --pid --fork --kill-child -- bash -c '
  testbed=$1 run=$2
  shift 2
  mount --make-rprivate /
  source scripts/roots.sh
  mount_root "$testbed" "$run"
  root=$run/root
  mount -t tmpfs tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  exec autopkgtest --apt-upgrade --timeout-factor=10 "$@" -- chroot "$root"
' _ "$testbed" "$run" --output-dir "$built/autopkgtest" "$package" "$built/ovalith_$version.dsc" \
  >/dev/null 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$built/autopkgtest/log" >&2
  echo "autopkgtest failed in $suite with status $status (its log: $built/autopkgtest/log)" >&2
fi
# autopkgtest's summary: one line for each test, and its verdict.
cat "$built/autopkgtest/summary"
exit "$status"
