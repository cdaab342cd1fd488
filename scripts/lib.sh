# Sourced by the scripts: installing what is missing, building, and an X server of their own.

# Prints those of the Debian packages given as arguments that are not installed, one a line.
missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      echo "$package"
  done
}

# Installs the Debian packages given as arguments that are missing, through apt-get as root or
# through sudo; with neither, prints the command to run and stops.
install_missing_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0

  local install="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "This needs the Debian packages: ${missing[*]}" >&2
    exit 1
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}" >&2
    sh -c "$install" >&2 || exit 1
  elif command -v sudo >/dev/null 2>&1; then
    echo "Installing ${missing[*]} through sudo" >&2
    sudo sh -c "$install" >&2 || exit 1
  else
    echo "Missing packages. Run as root, then try again:" >&2
    echo "  $install" >&2
    exit 1
  fi
}

# The packages that building and running the program needs.
RUN_PACKAGES=(cmake make g++ libsdl2-dev)
# What running it on a virtual X server adds: the server with software OpenGL, and the tools
# that find, grab and compare its window.
VIRTUAL_DISPLAY_PACKAGES=(xvfb libgl1-mesa-dri libglx-mesa0 x11-utils imagemagick libx11-dev)
# And those the test suite and benchmarks add to both: sway and grim for the native Wayland
# window tests, memcheck, the format and lint checkers, 64-bit Wine for the Windows build's window
# tests, and nlohmann-json for reading sway's answers. The virtual display's packages serve the
# window tests, the test of the run command without a display, and the decoding of the committed
# pictures.
NATIVE_TEST_PACKAGES=("${RUN_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}" libgtest-dev
  libbenchmark-dev sway grim valgrind clang-format clang-tidy nlohmann-json3-dev)
TEST_PACKAGES=("${NATIVE_TEST_PACKAGES[@]}" wine wine64)
# The suite built by Clang leaves the Windows build's tests to GCC's, since MinGW's GCC builds
# that program either way.
CLANG_TEST_PACKAGES=("${NATIVE_TEST_PACKAGES[@]}" clang)
# Cross-building for 64-bit Windows: MinGW-w64, and dpkg-dev to unpack Debian's SDL2 source.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64 dpkg-dev)
# Building for the browser: Emscripten, and dpkg-dev to unpack Debian's SDL2 source.
WEB_PACKAGES=(cmake ninja-build emscripten dpkg-dev)
# Running the web build's tests: Debian's Chromium and Firefox ESR, and node for the driver.
BROWSER_PACKAGES=(chromium firefox-esr nodejs)

# Installs the browser tests' driver modules (tests/browser/package.json, pinned by its lock file)
# into build/browser-driver from the npm registry, unless those of the same lock are there. They
# download no browser. A node that is not Debian's brings its own npm, which Debian's npm package
# conflicts with.
install_browser_driver() {
  local dir=build/browser-driver
  command -v npm >/dev/null 2>&1 || install_missing_packages npm
  if cmp -s tests/browser/package-lock.json "$dir/package-lock.json" &&
    [ -d "$dir/node_modules/puppeteer-core" ]; then
    return 0
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  cp tests/browser/package.json tests/browser/package-lock.json "$dir/"
  echo "== installing the browser driver's node modules" >&2
  # Newer npm keeps a compile cache in /tmp unless told not to.
  (cd "$dir" && NODE_DISABLE_COMPILE_CACHE=1 npm ci --ignore-scripts --no-audit --no-fund >&2)
}

# Prints the log and stops with `status`, for the steps whose output is only kept in a log.
fail_with_log() {
  local status=$1 log=$2 message=$3
  tail -n 30 "$log" >&2
  echo "$message (the whole log: $log)" >&2
  exit "$status"
}

# Exports SOURCE_DATE_EPOCH, where it is not set, as the last commit's time: the time that
# MinGW's linker writes into the Windows program's header (and that any tool honouring it
# writes), the same in every build of one commit. Outside a git clone it is left unset.
use_commit_time() {
  local epoch
  [ -z "${SOURCE_DATE_EPOCH:-}" ] || return 0
  epoch=$(git log -1 --format=%ct 2>/dev/null) || return 0
  export SOURCE_DATE_EPOCH=$epoch
}

# static_sdl DIR PLATFORM COMPILER CONFIGURE...: SDL2 for a platform that Debian ships no SDL2
# for, built static from this Debian release's own libsdl2 source package (or stable's, where
# this release's cannot be had) with SDL2's own CMake build, configured by the command CONFIGURE
# (cmake with a toolchain, or emcmake cmake) for the compiler COMPILER. It is kept, installed, in
# DIR/prefix; the file DIR/installed, written last, names the source it came from: remove DIR to
# take it again. When no such source package can be had, it says why and exits with status 3,
# having built nothing.
#
# A build takes minutes, on two cores several, and a clean clone would make it again each time;
# so where OVALITH_SDL_CACHE (default /var/cache/ovalith/sdl) can be written, each build is kept
# there too, under a key made of everything that decides its files: the source package's
# version, the compiler's version, SDL2's options, the configure command and the toolchain file
# it names. A build of the same key is copied from there instead of made again.
static_sdl() {
  local dir=$1 platform=$2 compiler=$3
  shift 3
  [ -f "$dir/installed" ] && return 0
  mkdir -p "$dir"
  fetch_sdl_source "$dir"
  local source name
  source=$(find "$dir/source" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
  name=${source##*/}
  local options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON
    -DSDL_TEST=OFF)
  # SDL2 names its source files in messages; named from the source package down, they are the
  # same from every clone, and so is the build.
  local flags="-ffile-prefix-map=$source=$name"
  local cache=${OVALITH_SDL_CACHE:-/var/cache/ovalith/sdl} key
  key=$name-$(sdl_build_identity "$compiler" "$flags" "${options[@]}" "$@" |
    sha256sum | cut -c 1-16)
  rm -rf "$dir/build" "$dir/prefix"
  if [ -f "$cache/$key/installed" ]; then
    echo "== SDL2 for $platform from $name, built before: $cache/$key" >&2
    cp -a "$cache/$key/prefix" "$dir/prefix"
  else
    echo "== building SDL2 for $platform from $name, once (a minute or more)" >&2
    {
      CFLAGS=$flags "$@" "${options[@]}" -S "$source" -B "$dir/build" \
        -DCMAKE_INSTALL_PREFIX="$dir/prefix" &&
        cmake --build "$dir/build" --parallel 8 &&
        cmake --install "$dir/build"
    } >"$dir/build.log" 2>&1 || fail_with_log 1 "$dir/build.log" "SDL2 did not build for $platform"
    keep_sdl_build "$dir/prefix" "$cache" "$key" "$name"
  fi
  echo "$name" >"$dir/installed"
}

# Prints what decides an SDL2 build's files besides its source: the compiler's version and that
# of the Debian package it comes from, the configure command and options with this clone's path
# left out, and the content of each file an option names.
sdl_build_identity() {
  local compiler=$1 argument file package
  shift
  "$compiler" --version | head -n 1
  package=$(dpkg -S "$(readlink -f "$(command -v "$compiler")")" 2>/dev/null | cut -d : -f 1)
  [ -z "$package" ] || dpkg-query -W -f='${Package} ${Version}\n' "$package"
  for argument in "$@"; do
    echo "${argument//$PWD/.}"
    file=${argument#-D*=}
    if [ "$file" != "$argument" ] && [ -f "$file" ]; then cat "$file"; fi
  done
}

# keep_sdl_build PREFIX CACHE KEY SOURCE: copies an installed SDL2 build into CACHE/KEY, where
# CACHE can be written (nowhere else: the build stays in the work tree alone). It is copied in
# whole before it takes its name, so that a build run side by side never sees half of it.
keep_sdl_build() {
  local prefix=$1 cache=$2 key=$3 source=$4 staging
  mkdir -p "$cache" 2>/dev/null && [ -w "$cache" ] || return 0
  [ -e "$cache/$key" ] && return 0
  staging=$(mktemp -d "$cache/.$key.XXXXXX")
  chmod 755 "$staging"
  cp -a "$prefix" "$staging/prefix"
  echo "$source" >"$staging/installed"
  mv -T "$staging" "$cache/$key" 2>/dev/null || rm -rf "$staging"
}

# Unpacks the libsdl2 source package into DIR/source. It comes from the archive and suite that
# this system's libsdl2-dev comes from, through a source list of its own: the system's sources,
# package lists and caches are left as they are. Where that suite's package cannot be had (an
# unstable one can be listed before the archive serves its files), stable's is taken.
fetch_sdl_source() {
  local dir=$1 origin uri suite
  # "http://deb.debian.org/debian bookworm/main amd64 Packages"
  origin=$(apt-cache madison libsdl2-dev | awk -F ' [|] ' '$3 ~ / Packages$/ { print $3; exit }')
  if [ -z "$origin" ]; then
    echo "apt has no libsdl2-dev in its lists to find the archive by; run apt-get update" >&2
    exit 3
  fi
  read -r uri suite _ <<<"$origin"
  suite=${suite%%/*}
  : >"$dir/fetch.log"
  fetch_sdl_source_of "$dir" "$uri" "$suite" && return 0
  if [ "$suite" != stable ]; then
    echo "== no libsdl2 source package of $suite to be had; taking stable's" >&2
    fetch_sdl_source_of "$dir" "$uri" stable && return 0
  fi
  fail_with_log 3 "$dir/fetch.log" "could not fetch a libsdl2 source package"
}

# fetch_sdl_source_of DIR ARCHIVE SUITE
fetch_sdl_source_of() {
  local dir=$1 uri=$2 suite=$3 keyring signed_by=""
  for keyring in /usr/share/keyrings/debian-archive-keyring.{gpg,pgp}; do
    if [ -f "$keyring" ]; then
      signed_by="[signed-by=$keyring] "
      break
    fi
  done
  local apt=$dir/apt
  rm -rf "$apt" "$dir/source"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/source"
  echo "deb-src $signed_by$uri $suite main" >"$apt/sources.list"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  echo "== fetching the libsdl2 source package of $suite" >&2
  {
    apt-get "${options[@]}" update &&
      (cd "$dir/source" && apt-get "${options[@]}" source libsdl2)
  } >>"$dir/fetch.log" 2>&1
}

# Cross-building for 64-bit ARM on a multiarch system: the cross compilers, qemu-user to run
# arm64 programs by name (test discovery needs it) and the arm64 SDL2. Testing adds an X server
# with software OpenGL for the window tests and ImageMagick for the picture tests; the arm64
# libraries the tests link; and the arm64 OpenGL that SDL2's renderer loads inside the emulated
# program.
ARM64_BUILD_PACKAGES=(cmake make g++-aarch64-linux-gnu qemu-user-static libsdl2-dev:arm64)
ARM64_TEST_PACKAGES=("${ARM64_BUILD_PACKAGES[@]}" xvfb libgl1-mesa-dri libglx-mesa0
  libgtest-dev:arm64 libbenchmark-dev:arm64 libx11-dev:arm64 nlohmann-json3-dev
  imagemagick libgl1-mesa-dri:arm64 libglx-mesa0:arm64)

# Adds dpkg's arm64 architecture where it is missing. That changes the machine's own packages
# (apt then keeps every multi-arch library at one version for both architectures), so it is only
# done in a throwaway root, as root with CI=true as scripts/debian-root.sh runs its command;
# anywhere else this says how to run COMMAND (the arguments) in one and stops.
use_arm64_architecture() {
  dpkg --print-foreign-architectures | grep -qx arm64 && return 0
  if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
    echo "This needs dpkg's arm64 architecture, which would change this machine's packages." >&2
    echo "Run it in a fresh Debian root instead:" >&2
    echo "  sudo scripts/debian-root.sh bookworm '$*'" >&2
    exit 2
  fi
  dpkg --add-architecture arm64
}

# Builds the Release program, without tests, with the release preset into DIR (by default the
# preset's own, build/release).
build_release() {
  local dir=${1:-build/release}
  cmake --preset release -B "$dir" >/dev/null
  cmake --build "$dir" --parallel 8 >/dev/null
}

# Starts an Xvfb (24-bit) on a display number that it picks among the free ones, exports
# DISPLAY for it and leaves its process id in XVFB_PID. Without -noreset the server resets when
# its last client leaves, and a program started in that moment finds no display.
start_xvfb() {
  local displayfd number
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -u "$displayfd" number
  exec {displayfd}<&-
  export DISPLAY=":$number"
}

# Waits up to 30 s for a window titled "Ovalith" on DISPLAY.
await_window() {
  local tries
  for tries in $(seq 300); do
    xwininfo -name Ovalith >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no Ovalith window on $DISPLAY" >&2
  return 1
}

# Waits, while process PID lives and for at most CEILING seconds, until the window titled
# "Ovalith" on DISPLAY shows exactly docs/ovalith.png, the finished trace; then prints that
# window's id. The window is looked up again at every try: SDL may replace the first window it
# shows with another. ImageMagick's import can hang holding the server's grab if the window goes
# away under it, hence the hard limit on each grab.
await_finished_picture() {
  local pid=$1 ceiling=$2 started=$SECONDS work window
  work=$(mktemp -d "${TMPDIR:-/tmp}/ovalith.XXXXXX")
  convert docs/ovalith.png -depth 8 "rgb:$work/finished.rgb"
  while :; do
    window=$(xwininfo -name Ovalith 2>/dev/null | awk '/Window id:/ { print $4 }')
    if [ -n "$window" ] &&
      timeout -s KILL 20 import -window "$window" -depth 8 "rgb:$work/shown.rgb" 2>/dev/null &&
      cmp -s "$work/shown.rgb" "$work/finished.rgb"; then
      rm -rf "$work"
      echo "$window"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null || [ $((SECONDS - started)) -ge "$ceiling" ]; then
      rm -rf "$work"
      echo "the window never showed the finished picture" >&2
      return 1
    fi
    sleep 0.2
  done
}

# Runs the program on an Xvfb of its own and records its window as PPM frames in DIR, one every
# INTERVAL_MS, from the first that shows part of the trace to the first that shows all of it
# (tests/tools/record_trace.cpp); builds both into build/tools first.
record_trace() {
  local frames=$1 interval=$2 program
  cmake -S . -B build/tools -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
  cmake --build build/tools --parallel --target ovalith ovalith_record_trace >/dev/null
  rm -rf "$frames"
  mkdir -p "$frames"
  start_xvfb
  build/tools/ovalith &
  program=$!
  trap 'kill "$program" "$XVFB_PID" 2>/dev/null || true' EXIT
  build/tools/tests/ovalith_record_trace "$frames" "$interval"
  kill -TERM "$program"
  wait "$program"
  kill "$XVFB_PID"
  trap - EXIT
}
