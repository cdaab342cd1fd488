#!/usr/bin/env bash
# Records what is in /tmp and which of the suite's kinds of process run, then later checks that
# a run of the suite added none of them: every file of a test lives in a directory of its own
# that the test removes, and every process it starts dies with it.
#   scripts/leftovers.sh record FILE   before the run
#   scripts/leftovers.sh check FILE    after it; fails, listing them, if anything was left
# The shared socket folders that X servers and Wine make once per machine (/tmp/.X11-unix,
# /tmp/.wine-UID) may stay, empty of the suite's sockets.
set -euo pipefail
mode=${1:?usage: scripts/leftovers.sh record|check FILE}
file=${2:?usage: scripts/leftovers.sh record|check FILE}

# The names that the suite's tests, scripts and display servers give what they make in /tmp;
# nothing else there is the suite's.
state() {
  local path
  for path in /tmp/ovalith* /tmp/.X*-lock /tmp/.X11-unix/* /tmp/wine* /tmp/.wine-*/* \
    /tmp/vgdb* /tmp/magick* /tmp/puppeteer* /tmp/.org.chromium* /tmp/qemu*; do
    case $path in
      # Fresh Debian roots and CI's own logs, which the suite's runs live in, not of them.
      /tmp/ovalith-bookworm.* | /tmp/ovalith-trixie.* | /tmp/ovalith-sid.* | /tmp/ovalith-ci.*) ;;
      *) [ -e "$path" ] || [ -L "$path" ] && echo "file $path" ;;
    esac
  done
  ps -e -o pid=,comm= | awk '$2 ~ /^(ovalith|ovalith\.exe|Xvfb|sway|swaymsg|grim|wine.*|valgrind.*|memcheck.*|chromium|chrome|firefox.*|qemu-.*)$/ { print "process " $1 " " $2 }'
}

case $mode in
  record) state | sort >"$file" ;;
  check)
    # What another run on the same machine has open comes and goes within minutes; what this
    # run left stays.
    left=$(comm -13 "$file" <(state | sort))
    deadline=$((SECONDS + 240))
    while [ -n "$left" ] && [ "$SECONDS" -lt "$deadline" ]; do
      sleep 5
      left=$(comm -12 <(echo "$left") <(state | sort))
    done
    if [ -n "$left" ]; then
      echo "FAIL: the run left these behind:" >&2
      echo "$left" >&2
      exit 1
    fi
    echo "nothing left behind in /tmp, nor running"
    ;;
  *) echo "usage: scripts/leftovers.sh record|check FILE" >&2; exit 2 ;;
esac
