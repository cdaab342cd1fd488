# shellcheck shell=bash
# Sourced: finding the window titled Ovalith on DISPLAY, grabbing it, and waiting for the finished
# picture. Needs await.sh and work.sh.

# Prints the id of the window titled Ovalith, or fails where there is none.
window_id() {
  xwininfo -name Ovalith 2>/dev/null |
    awk '/Window id:/ { print $4; found = 1 } END { exit !found }'
}

# grab_window ID TARGET: writes the pixels inside window ID's border to TARGET, an ImageMagick
# output ("rgb:FILE", "FILE.png"), 8 bits a channel. xwd fails at once on a window that has
# gone, and never grabs the server; ImageMagick's import, given one, grabs the pointer and the
# server and waits for a click.
grab_window() (
  set -o pipefail
  xwd -silent -nobdrs -id "$1" 2>/dev/null | convert xwd:- -depth 8 "$2" 2>/dev/null
)

# await_finished_picture PID: waits until the Ovalith window shows exactly docs/ovalith.png, the
# finished trace, for as long as what it shows changes (and, before the first grab, for as long
# as the program PID uses processor time); then prints that window's id. The window is looked up
# again at every try: SDL2 may replace the first window it shows with another.
await_finished_picture() {
  local pid=$1 work status=0
  work_folder ovalith
  convert docs/ovalith.png -depth 8 "rgb:$work/finished.rgb"
  await 30 "shown_so_far $work $pid" shows_finished_picture "$work" || status=$?
  [ "$status" -ne 0 ] || cat "$work/window"
  rm -rf "$work"
  [ "$status" -eq 0 ] || echo "the window never showed the finished picture" >&2
  return "$status"
}

# shown_so_far WORK PID: for await_finished_picture, its progress: the last picture grabbed, or
# before the first, the program's processor time.
shown_so_far() {
  if [ -f "$1/shown.rgb" ]; then cksum <"$1/shown.rgb"; else cpu_time "$2"; fi
}

# shows_finished_picture WORK: for await_finished_picture, one try.
shows_finished_picture() {
  local work=$1 window
  window=$(window_id) && grab_window "$window" "rgb:$work/shown.rgb" &&
    cmp -s "$work/shown.rgb" "$work/finished.rgb" && echo "$window" >"$work/window"
}
