#!/usr/bin/env bash
# Runs COMMAND (the arguments) in PID and mount namespaces of its own, with an empty, private
# /tmp and /dev/shm: every process it starts ends when it ends, however it ends (even killed
# outright), and every file it leaves there goes with the namespace. So a run cannot leave
# anything behind on the machine; and since a test that does is at fault all the same (each keeps
# its files in a directory of its own that it removes, and each child dies with its test), this
# then fails, naming them, if the command left a file there or a process running. The socket
# folders that X servers and Wine make once per machine (/tmp/.X11-unix, /tmp/.wine-UID) may stay,
# empty. Needs root (scripts/debian-root.sh runs its command under it, as .ci/run does the
# native suite). Usage: scripts/isolated.sh COMMAND...
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: scripts/isolated.sh COMMAND..." >&2
  exit 2
fi
if [ "$1" != --inside ]; then
  exec unshare --mount --pid --fork --kill-child --mount-proc -- bash "$0" --inside "$@"
fi
shift
# A work tree under /tmp (a clone made there) stays in sight, at its own path.
work=
case $PWD/ in /tmp/?*/) work=${PWD#/tmp/} work=/tmp/${work%%/*} ;; esac
exec {machine_tmp}</tmp
mount -t tmpfs -o mode=1777 tmpfs /tmp
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
if [ -n "$work" ]; then
  mkdir "$work"
  # Not canonicalised, which would name the new /tmp.
  mount --no-canonicalize --bind "/proc/self/fd/$machine_tmp/${work#/tmp/}" "$work"
fi
exec {machine_tmp}<&-
status=0
"$@" || status=$?

left=$(find /tmp /dev/shm -mindepth 1 ${work:+-path "$work" -prune -o} ! \( -type d -empty \
  -regextype posix-extended -regex '/tmp/(\.X11-unix|\.wine-[0-9]+)' \) -print)
# Read with builtins only, so that the list holds no process of its own making. This shell is
# process 1; a process that ended but was not yet reaped has state Z.
for proc in /proc/[0-9]*; do
  [ "${proc#/proc/}" != 1 ] || continue
  read -r pid name state _ <"$proc/stat" 2>/dev/null || continue
  [ "$state" = Z ] || left+="${left:+$'\n'}process $pid $name"
done
if [ -n "$left" ]; then
  echo "FAIL: the run left these behind:" >&2
  echo "$left" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
