# shellcheck shell=bash
# Sourced by the build scripts: SDL2 for the platforms that Debian ships none for, built from
# Debian's own source package.
source scripts/lib/notes.sh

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
