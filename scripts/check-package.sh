#!/usr/bin/env bash
# Checks the Debian package on a fresh Debian SUITE: scripts/package.sh builds it in one fresh
# root, where lintian must find nothing to warn about; scripts/install-check.sh installs, runs
# and purges it in a second, which has none of the build's packages. Both roots hold the
# committed HEAD only (scripts/debian-root.sh). Usage: scripts/check-package.sh bookworm|trixie
set -euo pipefail
cd "$(dirname "$0")/.."
suite=${1:?usage: scripts/check-package.sh bookworm|trixie}
git diff --quiet HEAD || echo "note: this checks the committed HEAD, not the changes in the tree" >&2

share="$PWD/build/check-package/$suite"
rm -rf "$share"
mkdir -p "$share"
export OVALITH_ROOT_SHARE=$share
scripts/debian-root.sh "$suite" 'scripts/package.sh --lintian && cp build/package/ovalith_*.deb /share/'
scripts/debian-root.sh "$suite" 'scripts/install-check.sh /share/ovalith_*.deb'
