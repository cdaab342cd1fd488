#!/usr/bin/env bash
# Checks the Debian package of the committed HEAD on a fresh Debian SUITE: built from its source
# package for ARCH (by default this machine's) in a clean, offline root and found clean by that
# release's lintian (scripts/build-source-package.sh); then, where ARCH is this machine's, its
# autopkgtests run on the installed package in a second fresh root, which has none of the
# build's packages (scripts/autopkgtest.sh). Usage: scripts/check-package.sh SUITE [ARCH]
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
bash scripts/build-source-package.sh "$@"
if [ "${2:-$(dpkg --print-architecture)}" = "$(dpkg --print-architecture)" ]; then
  bash scripts/autopkgtest.sh "$@"
fi
echo "== the package on $1 ${2:-}: checked in $((SECONDS - started)) s" >&2
