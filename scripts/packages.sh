# Sourced by the scripts that build: installs the Debian packages given as arguments that are
# missing, through apt-get as root or through sudo; with neither, prints the command to run and
# stops.
install_missing_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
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
# And those the test suite and benchmarks add: its own X server with software OpenGL for the
# window tests, and Xlib to look at the window.
TEST_PACKAGES=("${RUN_PACKAGES[@]}" libgtest-dev libbenchmark-dev xvfb libx11-dev
  libgl1-mesa-dri libglx-mesa0)
