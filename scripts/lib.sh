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
