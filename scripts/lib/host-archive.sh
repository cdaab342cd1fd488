# shellcheck shell=bash
# Sourced by the scripts that make fresh Debian roots: where this machine takes Debian from.

# The archive that this machine's apt takes Debian from (its first source labelled Debian), in
# ROOT_ARCHIVE, and its apt proxy settings as mmdebstrap's options, in ROOT_PROXY_OPTIONS: the
# fresh roots take their packages as this machine does, from a user's mirror or through a
# user's proxy.
use_host_archive() {
  local proxy
  # shellcheck disable=SC2016 # apt's own fields, which apt fills in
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
