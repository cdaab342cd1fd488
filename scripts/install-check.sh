#!/usr/bin/env bash
# Installs the package with apt, dependencies and all, runs the installed ovalith found on PATH
# on an Xvfb of its own until its window shows exactly the finished picture (docs/ovalith.png),
# closes it, purges the package and checks that none of its files are left. It installs and
# removes packages, so it runs only in a throwaway root: scripts/check-package.sh makes one.
# Usage: scripts/install-check.sh PACKAGE.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
  echo "this installs and purges packages: run it through scripts/check-package.sh" >&2
  exit 2
fi
package=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/ovalith.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
# The checker's own tools, without what they merely recommend, so that the package's
# dependencies are not already there by chance.
apt-get install -y -q --no-install-recommends xvfb x11-utils imagemagick desktop-file-utils \
  >/dev/null
dpkg-query -W -f='${Package}\n' | sort >"$work/before"
apt-get install -y -q "$package" >/dev/null
dpkg-query -W -f='${Package}\n' | sort >"$work/after"
echo "apt installed with the package: $(comm -13 "$work/before" "$work/after" | tr '\n' ' ')"

[ "$(command -v ovalith)" = /usr/bin/ovalith ] || fail "ovalith on PATH is '$(command -v ovalith)'"
desktop-file-validate /usr/share/applications/ovalith.desktop || fail "desktop entry is invalid"
for icon in /usr/share/icons/hicolor/*/apps/ovalith.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  [ "$(identify -format '%wx%h' "$icon")" = "$size" ] || fail "$icon is not $size"
done

start_xvfb
ovalith >"$work/stdout" 2>"$work/stderr" &
program=$!
trap 'kill "$program" "$XVFB_PID" 2>/dev/null || true; wait; rm -rf "$work"' EXIT
await_window
# The trace takes about 7.5 s; the ceiling is there for a machine many times slower.
started=$SECONDS
await_finished_picture "$program" 120 >/dev/null || fail "the window never showed the finished picture"
echo "the window shows exactly the finished picture after $((SECONDS - started)) s"
kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "ovalith exited with status $status after SIGTERM"
[ ! -s "$work/stdout" ] || fail "ovalith printed: $(cat "$work/stdout")"
[ ! -s "$work/stderr" ] || fail "ovalith wrote to stderr: $(cat "$work/stderr")"

dpkg -L ovalith >"$work/files"
apt-get purge -y -q ovalith >/dev/null
[ "$(dpkg-query -W -f='${db:Status-Status}' ovalith 2>/dev/null)" != installed ] ||
  fail "ovalith is still installed"
left=0
while read -r path; do
  [ "$path" != /. ] || continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  # A directory stays when another package still has it, such as /usr/bin.
  if [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
  echo "left behind: $path" >&2
  left=$((left + 1))
done <"$work/files"
[ "$left" -eq 0 ] || fail "$left of the package's paths are left after the purge"
echo "installed, ran, closed and purged $(basename "$package"): $(grep -c . "$work/files") paths, none left"
