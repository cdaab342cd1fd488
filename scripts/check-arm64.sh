#!/usr/bin/env bash
# Checks the 64-bit ARM build on a fresh Debian SUITE (by default bookworm), in one throwaway
# root on the committed HEAD (scripts/debian-root.sh), where adding dpkg's arm64 architecture
# harms nothing: scripts/build-arm64.sh cross-builds the program and its tests, `ctest --preset
# arm64` runs them under qemu-user (the unit tests, and the window tests on the arm64 program on
# an Xvfb of their own). The root holds the packages these install from the start. The arm64
# package is scripts/check-package.sh SUITE arm64's.
# Usage: scripts/check-arm64.sh [bookworm|trixie]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
suite=${1:-bookworm}
git diff --quiet HEAD || echo "note: this checks the committed HEAD, not the changes in the tree" >&2
scripts/debian-root.sh --with "${ARM64_TEST_PACKAGES[*]}" "$suite" \
  'scripts/build-arm64.sh && ctest --preset arm64'
