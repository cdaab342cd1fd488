#!/usr/bin/env bash
# Records what is in /tmp and which of the suite's kinds of process run, then later checks that
# a run of the suite added none of them: every file of a test lives in a directory of its own
# that the test removes, and every process it starts dies with it.
#   scripts/leftovers.sh record FILE   before the run
#   scripts/leftovers.sh check FILE    after it; fails, listing them, if anything was left
# The shared socket folders that X servers and Wine make once per machine (/tmp/.X11-unix,
# /tmp/.wine-UID) may stay as long as they are empty of the suite's sockets.
set -euo pipefail
mode=${1:?usage: scripts/leftovers.sh record|check FILE}
file=${2:?usage: scripts/leftovers.sh record|check FILE}

state() {
  find /tmp -mindepth 1 -maxdepth 2 \( -path '/tmp/.X11-unix' -o -path '/tmp/.wine-*' \
    -o -path '/tmp/.font-unix' -o -path '/tmp/.ICE-unix' \) -prune -o -print \
    2>/dev/null | sed 's/^/file /'
  find /tmp/.X11-unix /tmp/.wine-* -mindepth 1 -maxdepth 1 2>/dev/null | sed 's/^/file /'
  ps -e -o pid=,comm= | awk '$2 ~ /^(ovalith|ovalith\.exe|Xvfb|sway|swaymsg|grim|wine.*|valgrind.*|memcheck.*|chromium|chrome|firefox.*|qemu-.*)$/ { print "process " $1 " " $2 }'
}

case $mode in
  record) state | sort >"$file" ;;
  check)
    left=$(comm -13 "$file" <(state | sort))
    if [ -n "$left" ]; then
      echo "FAIL: the run left these behind:" >&2
      echo "$left" >&2
      exit 1
    fi
    echo "nothing left behind in /tmp, nor running"
    ;;
  *) echo "usage: scripts/leftovers.sh record|check FILE" >&2; exit 2 ;;
esac
