# shellcheck shell=bash
# Sourced by the scripts: the web build's tests' browsers and their driver's node modules.
source scripts/lib/packages.sh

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
    if [ "$browser" = chromium ] && ! chromium_sandbox_usable; then
      problem="Chromium has no usable sandbox here: this user ($(id -un)) cannot make user"
      problem="$problem namespaces (a chroot or container refuses them), and there is no setuid"
      printf '%s\t%s\n' "$problem helper" "apt-get install chromium-sandbox"
    elif ((${have%%.*} < needed)); then
      problem="$browser $have is older than the browser driver needs ($needed or newer)"
      remedy="add \"deb http://deb.debian.org/debian-security $suite-security main\" to apt's"
      remedy="Debian's newer ones come from its security archive: $remedy sources, then"
      printf '%s\t%s\n' "$problem" "$remedy apt-get update && apt-get install $browser"
    fi
  done
}

# Whether Chromium can sandbox its processes: as root the browser driver turns the sandbox off;
# anyone else needs user namespaces, or the setuid helper of chromium-sandbox.
chromium_sandbox_usable() {
  [ "$(id -u)" -eq 0 ] || [ -u /usr/lib/chromium/chrome-sandbox ] ||
    unshare --user --map-root-user true 2>/dev/null
}
