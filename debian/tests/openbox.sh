# shellcheck shell=bash
# Sourced: Openbox on DISPLAY, started so that it manages a window from its first map. Needs
# await.sh.

# How many seconds Openbox may use no processor time before a wait on it gives up: one slowed on
# purpose (at the lowest priority beside a busy loop), on a machine whose other work keeps every
# processor busy, can go tens of seconds without a measurable share.
OPENBOX_IDLE=120

# launch_openbox DIR [WRAPPER...]: starts Openbox, through the command WRAPPER if one is given,
# and leaves its process id in OPENBOX_PID. Its --startup command creates DIR/openbox-started
# once Openbox's own start-up is over.
launch_openbox() {
  local started=$1/openbox-started
  shift
  "$@" openbox --startup "touch '$started'" >/dev/null 2>&1 &
  OPENBOX_PID=$!
}

# start_openbox DIR [WRAPPER...]: launches Openbox and waits for the end of its start-up, so that
# a window mapped after this is managed from its first map. Openbox 3.6.1 answers wmctrl -m
# early in its start-up, and a map request that reaches it after that and before the start-up
# ends sits in its own queue until some other event comes: the window stays unmapped, and SDL2,
# waiting for it to be mapped, waits with it. It gives up once Openbox has used no processor
# time for OPENBOX_IDLE.
start_openbox() {
  launch_openbox "$@"
  await "$OPENBOX_IDLE" "cpu_time $OPENBOX_PID" test -e "$1/openbox-started" || {
    echo "openbox never finished its start-up" >&2
    return 1
  }
}

# Whether Openbox manages the window titled Ovalith: it is in Openbox's list of clients.
window_managed() {
  wmctrl -l 2>/dev/null | grep -q ' Ovalith$'
}
