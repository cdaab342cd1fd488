# shellcheck shell=bash
# shellcheck disable=SC2034 # the lists are read by the scripts that source this file
# Sourced by the scripts: the Debian packages each job needs, and installing those that are
# missing, as root or through sudo.
source scripts/lib/notes.sh

# Prints those of the Debian packages given as arguments that are not installed, one a line.
missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      echo "$package"
  done
}

# Installs the Debian packages given as arguments that are missing, through apt-get as root or
# through sudo; where neither can be used, prints the command to run as root and stops.
install_missing_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@" | awk '!seen[$0]++')
  [ ${#missing[@]} -eq 0 ] && return 0

  local install="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
  # Runs side by side (CI's, on a machine that has none of the packages yet) take turns, and each
  # waits for dpkg's lock where another apt than theirs holds it: by default apt fails at once.
  local run=(flock /var/lib/apt/ovalith-install.lock
    sh -c "${install/apt-get install/apt-get -o DPkg::Lock::Timeout=900 install}")
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "This needs the Debian packages: ${missing[*]}" >&2
    exit 1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    if ! can_use_sudo; then
      echo "Missing packages, and no sudo that can be used here. Run as root, then try again:" >&2
      echo "  $install" >&2
      exit 1
    fi
    run=(sudo "${run[@]}")
  fi
  note "installing from Debian, with what they need: ${missing[*]}"
  # The log of a failed install stays for the failure's message to name; any other end of the
  # shell removes it, which at_exit reads from apt_log as it ends.
  apt_log=$(mktemp "${TMPDIR:-/tmp}/ovalith-apt.XXXXXX")
  at_exit "rm -f \$apt_log"
  if ! run_logged "installing packages" "$apt_log" "${run[@]}"; then
    apt_log=''
    exit 1
  fi
  rm -f "$apt_log"
}

# Whether sudo will run a command as root here: at once (no password needed, or one given
# lately), or once it has asked at a terminal. Without a terminal it cannot ask, and a user not
# in sudoers is refused either way.
can_use_sudo() {
  command -v sudo >/dev/null 2>&1 || return 1
  sudo -n true 2>/dev/null && return 0
  [ -t 0 ] || return 1
  echo "Installing packages needs root: asking sudo" >&2
  sudo -v
}

# Prints debian/control's build dependencies, one a line, with no versions, architectures or
# profiles; never debhelper's, which only the package's own build needs. With "program", only
# those the program's build needs: the others, marked <!nocheck>, are the tests'.
control_build_depends() {
  awk -v program="${1:-}" '
    /^[^ \t]/ { field = /^Build-Depends:/; sub(/^Build-Depends:/, "") }
    field {
      n = split($0, parts, ",")
      for (i = 1; i <= n; i++) {
        name = parts[i]
        if (program && name ~ /<!nocheck>/) continue
        sub(/[(<[].*/, "", name)
        gsub(/[ \t]/, "", name)
        if (name != "" && name !~ /^debhelper/) print name
      }
    }' debian/control
}

# The packages that building and running the program needs: its build dependencies, and the
# compiler and make, which a package build takes from build-essential.
mapfile -t RUN_PACKAGES < <(echo make g++ | tr ' ' '\n'; control_build_depends program)

# What running it on a virtual X server adds: the server with software OpenGL, and the tools
# that find, grab and compare its window.
VIRTUAL_DISPLAY_PACKAGES=(xvfb libgl1-mesa-dri libglx-mesa0 x11-utils x11-apps imagemagick
  libx11-dev)

# And those the test suite and benchmarks add to both: the tests' build dependencies; sway and
# grim for the native Wayland window tests, memcheck, the format and lint checkers of the sources
# and the scripts, 64-bit Wine for the Windows build's window tests, and dpkg-buildflags for the
# package's hardening flags; Openbox and wmctrl for the test of the window manager's start-up.
# The virtual display's packages serve the window tests, the test of the run command without a
# display, and the decoding of the committed pictures. ccache keeps the suite's compiled objects
# between runs (use_compiler_cache).
mapfile -t NATIVE_TEST_PACKAGES < <( (printf '%s\n' "${RUN_PACKAGES[@]}" \
  "${VIRTUAL_DISPLAY_PACKAGES[@]}"; control_build_depends) | awk '!seen[$0]++')
NATIVE_TEST_PACKAGES+=(sway grim valgrind clang-format clang-tidy shellcheck dpkg-dev ccache
  openbox wmctrl)
TEST_PACKAGES=("${NATIVE_TEST_PACKAGES[@]}" wine wine64)

# The suite built by Clang leaves the Windows build's tests to GCC's, since MinGW's GCC builds
# that program either way.
CLANG_TEST_PACKAGES=("${NATIVE_TEST_PACKAGES[@]}" clang)

# Cross-building for 64-bit Windows: MinGW-w64, and dpkg-dev to unpack Debian's SDL2 source;
# and its downloads (scripts/package-windows.sh) and their tests: Info-ZIP's zip and unzip,
# NSIS for the installer, and icoutils, whose icotool makes the application icon.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64 dpkg-dev zip unzip nsis icoutils)

# Building for the browser: Emscripten, and dpkg-dev to unpack Debian's SDL2 source.
WEB_PACKAGES=(cmake ninja-build emscripten dpkg-dev)

# Running the web build's tests: Debian's Chromium and Firefox ESR, and node for the driver.
# Chromium run by a user other than root needs its sandbox, which takes user namespaces that a
# chroot or container refuses, or else chromium-sandbox's setuid helper; Debian 12, 13 and
# unstable ship it.
BROWSER_PACKAGES=(chromium chromium-sandbox firefox-esr nodejs)

# Cross-building for 64-bit ARM on a multiarch system: the cross compilers, qemu-user to run
# arm64 programs by name (test discovery needs it), the arm64 SDL2 and ccache.
# Testing adds an X server with software OpenGL for the window tests and ImageMagick for the
# picture tests; the arm64 libraries the tests link; and the arm64 OpenGL that SDL2's renderer
# loads inside the emulated program.
ARM64_BUILD_PACKAGES=(cmake make g++-aarch64-linux-gnu qemu-user-static libsdl2-dev:arm64 ccache)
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
