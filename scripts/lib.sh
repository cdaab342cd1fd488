# Sourced by the scripts: installing what is missing, building, and an X server of their own.

# Prints those of the Debian packages given as arguments that are not installed, one a line.
missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      echo "$package"
  done
}

# Prints a step of a run, on standard error with everything that is not a result.
note() {
  echo "== $*" >&2
}

# run_logged WHAT LOG COMMAND...: runs COMMAND (a command or a function) with its output kept in
# LOG rather than shown, and every 20 s prints how long it has run and how far it is: apt's count
# of packages, the build tool's own count ("[12/340]" from ninja, "[ 40%]" from make), or else
# the log's last line. At the end it prints the time taken, or on failure the log's tail, and
# returns COMMAND's status.
run_logged() {
  local what=$1 log=$2 started=$SECONDS shown=$SECONDS pid status=0
  shift 2
  mkdir -p "$(dirname "$log")"
  "$@" >"$log" 2>&1 </dev/null &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if ((SECONDS - shown >= 20)); then
      shown=$SECONDS
      echo "   $what: $((SECONDS - started)) s so far, $(log_progress "$log")" >&2
    fi
  done
  wait "$pid" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "   $what: done in $((SECONDS - started)) s" >&2
  else
    tail -n 30 "$log" >&2
    echo "   $what failed (status $status) after $((SECONDS - started)) s; the whole log: $log" >&2
  fi
  return "$status"
}

# Prints how far the command writing LOG is, for run_logged: apt's count of packages, or the
# build tool's own count, or else the log's last line.
log_progress() {
  local log=$1 count total
  total=$(sed -nE 's/.* ([0-9]+) newly installed.*/\1/p' "$log" | tail -n 1)
  count=$(grep -cE '^(Unpacking|Setting up) ' "$log" || true)
  if [ -n "$total" ] && [ "$count" -gt 0 ]; then
    echo "$count of $((2 * total)) package steps (unpack, set up)"
    return
  fi
  count=$(grep -oE '^\[ *[0-9]+(/[0-9]+|%)\]' "$log" | tail -n 1)
  if [ -n "$count" ]; then
    echo "at $count"
  else
    echo "last: $(tail -n 1 "$log" | cut -c 1-70)"
  fi
}

# Installs the Debian packages given as arguments that are missing, through apt-get as root or
# through sudo; with neither, prints the command to run and stops.
install_missing_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@" | awk '!seen[$0]++')
  [ ${#missing[@]} -eq 0 ] && return 0

  local install="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
  # Runs side by side (CI's, on a machine that has none of the packages yet) take turns: apt fails
  # at once where another apt holds its lock, rather than waiting for it.
  local run=(flock /var/lib/apt/ovalith-install.lock sh -c "$install")
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "This needs the Debian packages: ${missing[*]}" >&2
    exit 1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing packages. Run as root, then try again:" >&2
      echo "  $install" >&2
      exit 1
    fi
    # Asked here, in the foreground: the install itself runs with its output in a log.
    echo "Installing ${missing[*]} needs root: asking sudo" >&2
    sudo -v || exit 1
    run=(sudo "${run[@]}")
  fi
  note "installing from Debian, with what they need: ${missing[*]}" \
    "(on a fresh Debian 13 root the program's took 1 min, the whole suite's 3 to 4)"
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/ovalith-apt.XXXXXX")
  run_logged "installing packages" "$log" "${run[@]}" || exit 1
  rm -f "$log"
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
# pictures. ccache keeps the suite's compiled objects between runs (use_compiler_cache).
NATIVE_TEST_PACKAGES=("${RUN_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}" libgtest-dev
  libbenchmark-dev sway grim valgrind clang-format clang-tidy nlohmann-json3-dev ccache)
TEST_PACKAGES=("${NATIVE_TEST_PACKAGES[@]}" wine wine64)
# The suite built by Clang leaves the Windows build's tests to GCC's, since MinGW's GCC builds
# that program either way.
CLANG_TEST_PACKAGES=("${NATIVE_TEST_PACKAGES[@]}" clang)
# Sends the compiles of every build that CMake configures from here on, and of the tests' own
# builds, through ccache, whose cache (by default ~/.cache/ccache) gives back the object of a
# compile made before with the same compiler, flags, directory and preprocessed source, as each
# run of CI makes of the same commit; anything else compiles anew. The Windows and web builds,
# which the reproducibility check compiles twice on purpose, are configured before it.
use_compiler_cache() {
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
}
# Cross-building for 64-bit Windows: MinGW-w64, and dpkg-dev to unpack Debian's SDL2 source.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64 dpkg-dev)
# Building for the browser: Emscripten, and dpkg-dev to unpack Debian's SDL2 source.
WEB_PACKAGES=(cmake ninja-build emscripten dpkg-dev)
# Running the web build's tests: Debian's Chromium and Firefox ESR, and node for the driver.
BROWSER_PACKAGES=(chromium firefox-esr nodejs)

# Installs the browser tests' driver modules (tests/browser/package.json, pinned by its lock file)
# into build/browser-driver from the npm registry, unless those of the same lock are there. They
# download no browser. A node that is not Debian's brings its own npm, which Debian's npm package
# conflicts with. On failure it says what the install needs and returns non-zero.
install_browser_driver() {
  local dir=build/browser-driver
  command -v npm >/dev/null 2>&1 || install_missing_packages npm
  if cmp -s tests/browser/package-lock.json "$dir/package-lock.json" &&
    [ -d "$dir/node_modules/puppeteer-core" ]; then
    return 0
  fi
  check_node_version || return 1
  rm -rf "$dir"
  mkdir -p "$dir"
  cp tests/browser/package.json tests/browser/package-lock.json "$dir/"
  note "installing the browser driver's node modules from the npm registry (a few seconds)"
  # Newer npm keeps a compile cache in /tmp unless told not to.
  if ! run_logged "npm ci" "$dir/npm.log" \
    env -C "$dir" NODE_DISABLE_COMPILE_CACHE=1 npm ci --ignore-scripts --no-audit --no-fund; then
    rm -rf "$dir/node_modules" "$dir/package-lock.json"
    echo "The browser driver (puppeteer-core $(locked_driver_field version)) could not be" \
      "installed. It needs the npm registry reachable: $(npm config get registry) (npm ping" \
      "tells; behind a proxy, npm config set proxy URL) and node $(locked_driver_field \
      engines.node) with its npm (here node $(node --version), npm $(npm --version))." >&2
    return 1
  fi
}

# Prints a field (a dotted path such as engines.node) of puppeteer-core's entry in
# tests/browser/package-lock.json, the versions the browser driver is pinned to.
locked_driver_field() {
  node -e 'const p = require("./tests/browser/package-lock.json");
    let v = p.packages["node_modules/puppeteer-core"];
    for (const k of process.argv[1].split(".")) v = v[k];
    console.log(v);' "$1"
}

# Checks that this node is one puppeteer-core runs on (its engines field, ">=18"); if not, says
# which is needed and how to get it.
check_node_version() {
  local needed have
  needed=$(locked_driver_field engines.node)
  have=$(node --version)
  [[ $needed =~ ^\>=\ *([0-9]+)$ ]] || return 0
  have=${have#v}
  if ((${have%%.*} < BASH_REMATCH[1])); then
    echo "The browser driver needs node $needed; this is node $have. Debian 12 and later ship" \
      "node 18 or newer: apt-get install nodejs npm." >&2
    return 1
  fi
}

# Prints, for each browser the web build's tests drive (Chromium, Firefox ESR), why it cannot run
# them: missing, or older than the version that the installed puppeteer-core was made for
# (PUPPETEER_REVISIONS of its own package); then a tab and how to get one that will do. An older
# Firefox answers the driver with a protocol error instead of a page: 140 lacks
# emulation.setScreenOrientationOverride. Prints nothing when both will do.
browser_problems() {
  local revisions=build/browser-driver/node_modules/puppeteer-core/lib/cjs/puppeteer/revisions.js
  local browser revision needed have suite problem remedy
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  for browser in chromium:chrome firefox-esr:firefox; do
    revision=$(node -p "require('./$revisions').PUPPETEER_REVISIONS['${browser#*:}']")
    needed=${revision#stable_}
    needed=${needed%%.*}
    browser=${browser%%:*}
    if ! command -v "$browser" >/dev/null 2>&1; then
      printf '%s\t%s\n' "$browser is not installed" "apt-get install $browser"
      continue
    fi
    have=$("$browser" --version 2>/dev/null | grep -oE '[0-9]+(\.[0-9]+)+' | head -n 1)
    if ((${have%%.*} < needed)); then
      problem="$browser $have is older than the browser driver needs ($needed or newer)"
      remedy="add \"deb http://deb.debian.org/debian-security $suite-security main\" to apt's"
      remedy="Debian's newer ones come from its security archive: $remedy sources, then"
      printf '%s\t%s\n' "$problem" "$remedy apt-get update && apt-get install $browser"
    fi
  done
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

# static_sdl DIR PLATFORM ESTIMATE COMPILER CONFIGURE...: SDL2 for a platform that Debian ships
# no SDL2 for, built static from this Debian release's own libsdl2 source package (or stable's,
# where this release's cannot be had) with SDL2's own CMake build, configured by the command
# CONFIGURE (cmake with a toolchain, or emcmake cmake) for the compiler COMPILER; ESTIMATE says
# how long that takes. It is kept, installed, in DIR/prefix; the file DIR/installed, written
# last, names the source it came from: remove DIR to take it again. When no such source package
# can be had, it says why and exits with status 3, having built nothing.
#
# A build takes minutes, on two cores several, and a clean clone would make it again each time;
# so where OVALITH_SDL_CACHE (default /var/cache/ovalith/sdl) can be written, each build is kept
# there too, under a key made of everything that decides its files: the source package's
# version, the compiler's version, SDL2's options, the configure command and the toolchain file
# it names. A build of the same key is copied from there instead of made again.
static_sdl() {
  local dir=$1 platform=$2 estimate=$3 compiler=$4
  shift 4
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
    note "SDL2 for $platform from $name, built before: $cache/$key"
    cp -a "$cache/$key/prefix" "$dir/prefix"
  else
    note "building SDL2 for $platform from $name, once and kept for the next runs" \
      "($estimate; here $(nproc) cores)"
    run_logged "SDL2 for $platform" "$dir/build.log" \
      build_sdl "$source" "$dir" "$flags" "$@" "${options[@]}" || exit 1
    keep_sdl_build "$dir/prefix" "$cache" "$key" "$name"
  fi
  echo "$name" >"$dir/installed"
}

# build_sdl SOURCE DIR CFLAGS CONFIGURE...: configures SDL2's SOURCE with the command CONFIGURE
# into DIR/build, builds it on every core this process may use and installs it in DIR/prefix.
build_sdl() {
  local source=$1 dir=$2 flags=$3
  shift 3
  CFLAGS=$flags "$@" -S "$source" -B "$dir/build" -DCMAKE_INSTALL_PREFIX="$dir/prefix" &&
    cmake --build "$dir/build" --parallel "$(nproc)" &&
    cmake --install "$dir/build"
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
# arm64 programs by name (test discovery needs it), the arm64 SDL2 and ccache.
# Testing adds an X server with software OpenGL for the window tests and ImageMagick for the
# picture tests; the arm64 libraries the tests link; and the arm64 OpenGL that SDL2's renderer
# loads inside the emulated program.
ARM64_BUILD_PACKAGES=(cmake make g++-aarch64-linux-gnu qemu-user-static libsdl2-dev:arm64 ccache)
ARM64_TEST_PACKAGES=("${ARM64_BUILD_PACKAGES[@]}" xvfb libgl1-mesa-dri libglx-mesa0
  libgtest-dev:arm64 libbenchmark-dev:arm64 libx11-dev:arm64 nlohmann-json3-dev
  imagemagick libgl1-mesa-dri:arm64 libglx-mesa0:arm64)

# The archive that this machine's apt takes Debian from (its first source labelled Debian), in
# ROOT_ARCHIVE, and its apt proxy settings as mmdebstrap's options, in ROOT_PROXY_OPTIONS: the
# fresh roots take their packages as this machine does, from a user's mirror or through a
# user's proxy.
use_host_archive() {
  local proxy
  ROOT_ARCHIVE=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' |
    awk '$1 == "Debian" { print $2; exit }')
  ROOT_ARCHIVE=${ROOT_ARCHIVE%/}
  if [ -z "$ROOT_ARCHIVE" ]; then
    echo "apt has no Debian archive among its sources to make a root from; run apt-get update" >&2
    exit 1
  fi
  ROOT_PROXY_OPTIONS=()
  while read -r proxy; do
    ROOT_PROXY_OPTIONS+=(--aptopt="$proxy")
  done < <(apt-config dump --format '%f "%v";%n' | grep -i '^Acquire::[a-z]*::Proxy' || true)
}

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

# Checks that this CMake reads CMakePresets.json (its cmakeMinimumRequired); if not, says which
# is needed and how to get it, and stops.
check_cmake_version() {
  local needed have
  needed=$(tr -d ' \n' <CMakePresets.json |
    sed -E 's/.*"cmakeMinimumRequired":\{"major":([0-9]+),"minor":([0-9]+).*/\1.\2/')
  have=$(cmake --version | sed -n 's/^cmake version //p')
  if [ "$(printf '%s\n' "$needed" "$have" | sort -V | head -n 1)" != "$needed" ]; then
    echo "This needs CMake $needed or newer; this is $have. Debian 12 (bookworm) and later ship" \
      "it: apt-get install cmake." >&2
    exit 1
  fi
}

# build_release [DIR [TARGET...]]: builds the Release program, without tests, and the TARGETs
# beside it, with the release preset into DIR (by default the preset's own, build/release), with
# CMake's own CMAKE_BUILD_PARALLEL_LEVEL jobs where it is set and else one a core this process
# may use.
build_release() {
  local dir=${1:-build/release}
  shift $(($# > 0))
  check_cmake_version
  note "configuring the program (a few seconds)"
  run_logged "configure" "$dir/logs/configure.log" cmake --preset release -B "$dir" || exit 1
  note "compiling the program (under 10 s)"
  run_logged "build" "$dir/logs/build.log" cmake --build "$dir" --target all "$@" \
    --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" || exit 1
}

# Starts an Xvfb (24-bit) on a display number that it picks among the free ones, exports
# DISPLAY for it and leaves its process id in XVFB_PID. Without -noreset the server resets when
# its last client leaves, and a program started in that moment finds no display.
start_xvfb() {
  local displayfd number
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  # An Xvfb that cannot start writes nothing, and the descriptor never ends.
  if ! read -r -t 60 -u "$displayfd" number; then
    exec {displayfd}<&-
    echo "Xvfb did not start" >&2
    return 1
  fi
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
