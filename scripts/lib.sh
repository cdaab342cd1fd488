# shellcheck shell=bash
# Sourced by the scripts that use many of the parts of scripts/lib/ at once: every part, each
# named for its job.
source scripts/lib/notes.sh
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/lib/browsers.sh
source scripts/lib/sdl.sh
source scripts/lib/xdisplay.sh
source scripts/lib/host-archive.sh
