#!/usr/bin/env bash
# Runs a command in a fresh minimal Debian root (debootstrap --variant=minbase) on a clean clone
# of this repository's committed HEAD, as root, with CI=true and no display: what a new machine
# of that release sees. By default the command is the README's test command.
#
# Usage: scripts/debian-root.sh SUITE [COMMAND...]
#   SUITE: bookworm (12), trixie (13) or sid (unstable); the numbers work too.
#
# The pristine root is kept as a tarball in OVALITH_ROOT_CACHE (default
# /var/cache/ovalith/roots), named by the date of the suite's Release file, and made again once
# the archive publishes a newer one; each run unpacks a new copy, so nothing carries over between
# runs but the SDL2 builds for Windows and the web, which are kept by their versions in
# OVALITH_SDL_CACHE (default /var/cache/ovalith/sdl) and mounted at the same place inside.
# Every process started inside lives in a PID namespace of its own and ends with the command.
# OVALITH_ROOT_SHARE=DIR, if set, is mounted at /share inside, read and write: the one way for
# files to pass in or out.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

case "${1:-}" in
  12 | bookworm) suite=bookworm ;;
  13 | trixie) suite=trixie ;;
  unstable | sid) suite=sid ;;
  *) echo "usage: scripts/debian-root.sh bookworm|trixie|sid [COMMAND...]" >&2; exit 2 ;;
esac
shift
command_line=${*:-scripts/test.sh}

if [ "$(id -u)" -ne 0 ]; then
  echo "Making and entering a Debian root needs root. Run:" >&2
  echo "  sudo $0 $suite $command_line" >&2
  exit 1
fi
install_missing_packages debootstrap git util-linux wget

cache=${OVALITH_ROOT_CACHE:-/var/cache/ovalith/roots}
sdl_cache=${OVALITH_SDL_CACHE:-/var/cache/ovalith/sdl}
mirror=${OVALITH_DEBIAN_MIRROR:-http://deb.debian.org/debian}
published=$(wget -qO- "$mirror/dists/$suite/Release" | sed -n 's/^Date: //p') || true
if [ -z "$published" ]; then
  echo "could not read the date of $mirror/dists/$suite/Release" >&2
  exit 1
fi
pristine="$cache/$suite-$(date -u -d "$published" +%Y%m%dT%H%M%SZ).tar"
mkdir -p "$cache" "$sdl_cache"
if [ ! -s "$pristine" ]; then
  echo "== making a pristine $suite root" >&2
  staging=$(mktemp -d "$cache/$suite.XXXXXX")
  debootstrap --variant=minbase "$suite" "$staging" "$mirror" >&2
  # The archive copy can serve a Release file past its Valid-Until date; this root is a
  # throwaway, so it may accept one. The project's own install steps never set this.
  echo 'Acquire::Check-Valid-Until "false";' >"$staging/etc/apt/apt.conf.d/99ovalith-root"
  tar -C "$staging" -cf "$pristine.part" .
  mv "$pristine.part" "$pristine"
  rm -rf "$staging"
fi
# Opened before the older roots go, so that a run side by side that made a newer one can remove
# this one without harm.
exec 3<"$pristine"
find "$cache" -maxdepth 1 -name "$suite*.tar" ! -name "$(basename "$pristine")" -mmin +60 -delete

root=$(mktemp -d "${TMPDIR:-/tmp}/ovalith-$suite.XXXXXX")
trap 'rm -rf --one-file-system "$root"' EXIT
tar -C "$root" -xf - <&3
exec 3<&-
# mktemp made the staging directory, and so the root itself, 0700: no user but root could reach
# a file, and apt's _apt and man-db's man would fail where a real system lets them through.
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The certificate authorities this machine adds to Debian's (a network that inspects TLS brings
# its own): once ca-certificates is installed inside, the registries' HTTPS is trusted there as
# here. Node, which keeps a list of its own, is pointed at the system's.
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -R /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
git clone --quiet "$PWD" "$root/src/ovalith"

echo "== in a fresh $suite root: $command_line" >&2
started=$(date +%s)
status=0
unshare --mount --pid --fork --kill-child -- bash -c '
  set -e
  root=$1
  shift
  mount --make-rprivate /
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/dev/shm"
  mount -t tmpfs tmpfs "$root/tmp"
  chmod 1777 "$root/tmp"
  mkdir -p "$root/var/cache/ovalith/sdl"
  mount --bind "$3" "$root/var/cache/ovalith/sdl"
  if [ -n "$2" ]; then
    mkdir -p "$root/share"
    mount --bind "$2" "$root/share"
  fi
  exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 CI=true NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
    bash -c "cd /src/ovalith && $1"
' _ "$root" "$command_line" "${OVALITH_ROOT_SHARE:-}" "$sdl_cache" || status=$?
echo "== $suite: exit $status after $(( $(date +%s) - started )) s" >&2
exit "$status"
