#!/usr/bin/env bash
# Runs a command in a fresh Debian root on a clean clone of this repository's committed HEAD
# (at /src/ovalith), as root, with CI=true and no display: what a new machine of that release
# sees. By default the command is the README's test command.
#
# Usage: scripts/debian-root.sh [--with 'PACKAGE...'] SUITE [COMMAND...]
#   SUITE: bookworm (12), trixie (13) or sid (unstable).
#   --with: packages the fresh root holds already, as apt-get would have installed them there (a
#     name ending in :arm64 adds dpkg's arm64 architecture). Without it the root is Debian's
#     minimal one and the command installs what it needs.
#
# The root is a pristine root made once by mmdebstrap and kept (scripts/roots.sh), seen through
# an overlay of the run's own; the command runs in it under scripts/isolated.sh. How the roots
# are made, kept and cleaned, and the caches they share: docs/CI.md.
set -euo pipefail
cd "$(dirname "$0")/.."
arguments=$*

packages=()
if [ "${1:-}" = --with ]; then
  read -r -a packages <<<"${2:-}"
  shift 2
fi
case "${1:-}" in
  12 | bookworm) suite=bookworm ;;
  13 | trixie) suite=trixie ;;
  unstable | sid) suite=sid ;;
  *)
    echo "usage: scripts/debian-root.sh [--with 'PACKAGE...'] bookworm|trixie|sid [COMMAND...]" >&2
    exit 2
    ;;
esac
shift
command_line=${*:-scripts/test.sh}

if [ "$(id -u)" -ne 0 ]; then
  echo "Making and entering a Debian root needs root. Run:" >&2
  echo "  sudo $0 $arguments" >&2
  exit 1
fi
source scripts/lib/packages.sh
source scripts/lib/host-archive.sh
source scripts/roots.sh
install_missing_packages mmdebstrap git util-linux

cache=${OVALITH_ROOT_CACHE:-/var/cache/ovalith/roots}
sdl_cache=${OVALITH_SDL_CACHE:-/var/cache/ovalith/sdl}
archive=$cache/apt/$suite
emscripten_cache=$cache/emscripten/$suite
home_cache=$cache/home/$suite
mkdir -p "$sdl_cache" "$emscripten_cache" "$home_cache/ccache" "$home_cache/ovalith-lint"

use_host_archive
architectures=$(dpkg --print-architecture)
[[ " ${packages[*]} " != *":arm64 "* ]] || architectures+=,arm64
# Everything that goes into a root but the day: a change to any of it makes another root.
options=(--mode=root --variant=minbase --format=directory --architectures="$architectures"
  # The archive copy can serve a Release file past its Valid-Until date; a root is a
  # throwaway, so it may accept one. The project's own install steps never set this.
  --aptopt='Acquire::Check-Valid-Until "false"'
  # Debian's default, which mmdebstrap's roots otherwise turn off.
  --aptopt='APT::Install-Recommends "true"'
  # The package lists without their translations: fewer files to fetch.
  --aptopt='Acquire::Languages "none"'
  # A throwaway root has no use for dpkg's syncs, which cost minutes on a loaded machine.
  --dpkgopt=force-unsafe-io
  # The package lists stay, as on a machine whose packages apt installed: the suite reads them
  # to find its SDL2 source.
  --skip=cleanup/apt/lists)
options+=("${ROOT_PROXY_OPTIONS[@]}")
if [ ${#packages[@]} -gt 0 ]; then
  options+=(--include="$(printf '%s\n' "${packages[@]}" | sort -u | paste -sd ,)")
fi
# The certificate authorities this machine adds to Debian's (a network that inspects TLS brings
# its own) go in before ca-certificates does: inside, the registries' HTTPS is then trusted as
# here. Node, which keeps a list of its own, is pointed at the system's below.
use_pristine_root "$suite" "$suite" "${options[@]}" \
  --setup-hook="mkdir -p \"\$1/usr/local/share/ca-certificates\"" \
  --setup-hook="[ ! -d /usr/local/share/ca-certificates ] ||
    cp -R /usr/local/share/ca-certificates/. \"\$1/usr/local/share/ca-certificates/\"" \
  < <(printf '%s\n' "${options[@]}"; cat /usr/local/share/ca-certificates/* 2>/dev/null)
pristine=$PRISTINE_ROOT

use_run_directory "$suite"
run=$RUN_DIRECTORY

echo "== in a fresh $suite root: $command_line" >&2
# This script becomes the namespaces' parent, so that killing it ends every process of the root.
# shellcheck disable=SC2016 # the script is expanded by the bash that it is given to
exec unshare --mount --pid --fork --kill-child -- bash -c '
  set -e
  suite=$1 pristine=$2 run=$3 archive=$4 sdl_cache=$5 emscripten_cache=$6 home_cache=$7
  share=$8 command_line=$9
  started=$(date +%s)
  source scripts/roots.sh
  mount_root "$pristine" "$run"
  root=$run/root
  mount --bind "$archive" "$root/var/cache/apt/archives"
  # apt-get fails at once where another holds the archive: here it waits its turn.
  printf "#!/bin/sh\nexec flock /var/cache/apt/archives/lock /usr/bin/apt-get \"\$@\"\n" \
    >"$root/usr/local/sbin/apt-get"
  chmod 755 "$root/usr/local/sbin/apt-get"
  mkdir -p "$root/var/cache/ovalith/sdl" "$root/var/cache/emscripten"
  mount --bind "$sdl_cache" "$root/var/cache/ovalith/sdl"
  mount --bind "$emscripten_cache" "$root/var/cache/emscripten"
  for kept in ccache ovalith-lint; do
    mkdir -p "$root/root/.cache/$kept"
    mount --bind "$home_cache/$kept" "$root/root/.cache/$kept"
  done
  if [ -n "$share" ]; then
    mkdir -p "$root/share"
    mount --bind "$share" "$root/share"
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  git clone --quiet "$PWD" "$root/src/ovalith"
  status=0
  chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    CI=true NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
    bash -c "cd /src/ovalith && scripts/isolated.sh bash -c \"\$1\"" _ "$command_line" ||
    status=$?
  umount --recursive --lazy "$root"
  rm -rf --one-file-system "$run"
  echo "== $suite: exit $status after $(($(date +%s) - started)) s" >&2
  exit "$status"
' _ "$suite" "$pristine" "$run" "$archive" "$sdl_cache" "$emscripten_cache" "$home_cache" \
  "${OVALITH_ROOT_SHARE:-}" "$command_line"
