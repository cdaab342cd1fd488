#!/usr/bin/env bash
# Installs what is missing, then builds the program for the browser with Debian's Emscripten and
# CMakePresets.json's web preset, and leaves in build/web the project's page (index.html),
# ovalith.js and ovalith.wasm, and nothing else, for any static web server. Arguments are passed
# on to the program's CMake configure.
#
# SDL2 comes from this Debian release's own libsdl2 source package (or stable's, where this
# release's cannot be had), built once and kept, installed, in build/web-sdl and, where it can
# be written, in /var/cache/ovalith/sdl for every clone: remove that folder to take it again.
# When no such source package can be had, the script says why and exits with status 3, having
# built nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/lib/sdl.sh
use_commit_time
install_missing_packages "${WEB_PACKAGES[@]}"
# emcc's JavaScript tools load acorn and the like from Debian's node modules, where a node that
# is not Debian's own does not look by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

sdl=$PWD/build/web-sdl
static_sdl "$sdl" "the web" "3 to 5 min, most of it configure checks that run one at a time, so \
more cores hardly help" emcc emcmake cmake

note "building the program for the web with SDL2 from $(cat "$sdl/installed") (under 15 s)"
run_logged "configure" build/web-build/logs/configure.log cmake --preset web "$@" || exit 1
run_logged "build" build/web-build/logs/build.log cmake --build --preset web || exit 1
rm -rf build/web
mkdir -p build/web
cp build/web-build/index.html build/web-build/ovalith.js build/web-build/ovalith.wasm build/web/
note "built build/web"
