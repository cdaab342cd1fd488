# shellcheck shell=bash
# Sourced by the scripts that work in Debian roots: the pristine roots they start from, each made
# once and kept, and the directories of each run's changes (docs/CI.md tells the whole story).
# Needs root, and use_host_archive's ROOT_ARCHIVE.
source scripts/lib/notes.sh

# use_pristine_root SUITE NAME MMDEBSTRAP_OPTION... <KEY: sets PRISTINE_ROOT to the root that
# mmdebstrap makes of SUITE with these options, from ROOT_ARCHIVE. It is made once and kept in
# OVALITH_ROOT_CACHE (default /var/cache/ovalith/roots), named by NAME, the day of the suite's
# Release file and a digest of ROOT_ARCHIVE and KEY (standard input), which holds whatever decides
# the root but the day: a newer day or another KEY makes another. The suite's packages are
# downloaded once, into OVALITH_ROOT_CACHE/apt/SUITE, which the making takes its turn on under a
# lock, since apt fails where another apt holds it. The root is held under a shared lock until
# this shell ends, which keeps a run side by side from removing it; a root that no run has used
# for a day goes.
use_pristine_root() {
  local suite=$1 name=$2
  shift 2
  local cache=${OVALITH_ROOT_CACHE:-/var/cache/ovalith/roots}
  local archive release day pristine staging old work
  archive=$cache/apt/$suite
  mkdir -p "$archive/partial"
  work_folder ovalith-release
  release=$work/Release
  if ! /usr/lib/apt/apt-helper download-file "$ROOT_ARCHIVE/dists/$suite/Release" "$release" \
    >/dev/null; then
    echo "could not read $ROOT_ARCHIVE/dists/$suite/Release" >&2
    exit 1
  fi
  day=$(date -u -d "$(sed -n 's/^Date: //p' "$release")" +%Y%m%d)
  rm -rf "$work"
  pristine=$cache/$name-$day-$( (echo "$ROOT_ARCHIVE" && cat) | sha256sum | cut -c 1-12)

  # Made under the lock of its name, so that runs side by side make it once.
  exec {PRISTINE_LOCK}>"$pristine.lock"
  [ -d "$pristine" ] || flock "$PRISTINE_LOCK"
  if [ ! -d "$pristine" ]; then
    note "making a pristine $name root"
    # A run killed while it made this one left the last attempt.
    staging=$pristine.making
    rm -rf --one-file-system "$staging"
    mkdir "$staging"
    # mmdebstrap's mounts live in a namespace of its own, and go with it however it ends.
    if ! flock "$archive/lock" unshare --mount mmdebstrap "$@" \
      --skip=download/empty --skip=essential/unlink \
      --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\"" \
      --setup-hook="mount --bind '$archive' \"\$1/var/cache/apt/archives\"" \
      --customize-hook="umount \"\$1/var/cache/apt/archives\"" \
      "$suite" "$staging" "deb $ROOT_ARCHIVE $suite main" </dev/null >&2; then
      rm -rf --one-file-system "$staging"
      echo "mmdebstrap could not make the $name root" >&2
      exit 1
    fi
    mv -T "$staging" "$pristine"
  fi
  flock -s "$PRISTINE_LOCK"
  if [ ! -d "$pristine" ]; then
    echo "$pristine was removed while this run made ready to use it; try again" >&2
    exit 1
  fi
  # Opening a root's lock for its use, above, marks the time.
  while read -r old; do
    # shellcheck disable=SC2094 # the lock is only held while the root and then the lock go
    (flock -n 9 && rm -rf --one-file-system "${old%.lock}" "${old%.lock}.making" "$old") 9<"$old" ||
      true
  done < <(find "$cache" -maxdepth 1 -name '*.lock' -mmin +1440)
  # shellcheck disable=SC2034 # the result, which the scripts that source this file read
  PRISTINE_ROOT=$pristine
}

# use_run_directory NAME: sets RUN_DIRECTORY to a new directory of OVALITH_ROOT_RUNS (default
# /var/tmp/ovalith-roots) for a run's changes to its root, under a lock that this shell holds
# until it ends. A run killed outright (SIGKILL) leaves its directory; the next one removes every
# directory whose lock nobody holds.
use_run_directory() {
  local runs=${OVALITH_ROOT_RUNS:-/var/tmp/ovalith-roots} run
  mkdir -p "$runs"
  for run in "$runs"/*/; do
    [ -e "$run/lock" ] || continue
    # shellcheck disable=SC2094 # the lock is only held while the root and then the lock go
    (flock -n 9 && rm -rf --one-file-system "$run") 9<"$run/lock" || true
  done
  RUN_DIRECTORY=$(mktemp -d "$runs/$1.XXXXXX")
  exec {RUN_LOCK}>"$RUN_DIRECTORY/lock"
  flock "$RUN_LOCK"
}

# mount_root PRISTINE DIR: in this mount namespace, PRISTINE seen through an overlay at DIR/root,
# its changes going to DIR/changes, with /proc, /sys and this machine's /dev inside.
mount_root() {
  mkdir -p "$2/changes" "$2/work" "$2/root"
  mount -t overlay overlay -o "lowerdir=$1,upperdir=$2/changes,workdir=$2/work" "$2/root"
  mount -t proc proc "$2/root/proc"
  mount -t sysfs sys "$2/root/sys"
  mount --rbind /dev "$2/root/dev"
}
