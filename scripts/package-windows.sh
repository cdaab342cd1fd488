#!/usr/bin/env bash
# Installs what is missing, cross-builds the Windows program (scripts/build-windows.sh, which is
# given the arguments) and makes its two downloads of one `cmake --install` of that build, in
# build/windows-package/:
#   Ovalith-<version>-win64.zip        ovalith.exe, LICENSE.txt and README.txt at its top level
#   Ovalith-<version>-win64-setup.exe  a 64-bit NSIS installer of the same three files
# The install itself is kept in build/windows-package/install. The version is project()'s. Both
# files are reproducible: the same commit makes the same bytes, whatever the clone's path, the
# umask or the time zone (scripts/check-reproducible.sh checks it). The zip is made by Info-ZIP
# over a fixed list of files, with no extra fields (-X), its times the last commit's in UTC; the
# installer by Debian's NSIS from data/windows/ovalith.nsi.in, which stores no file times.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
use_commit_time
install_missing_packages "${WINDOWS_PACKAGES[@]}"

bash scripts/build-windows.sh "$@"

build=$PWD/build/windows
out=$PWD/build/windows-package
install=$out/install
version=$(cat "$build/package-version.txt")
zip=$out/Ovalith-$version-win64.zip
setup=$out/Ovalith-$version-win64-setup.exe
files=(ovalith.exe LICENSE.txt README.txt)

note "making the Windows downloads of Ovalith $version in $out"
rm -rf "$out"
mkdir -p "$out"
run_logged "install" "$out/logs/install.log" cmake --install "$build" --prefix "$install" ||
  exit 1
# What the zip records of each file beyond its bytes: its mode, and its time as DOS writes it,
# in local time, here UTC: the last commit's. Where git cannot say it (a tree that is not a clone,
# or one that git will not read as this user's), the program's own time, and no two builds are
# the same anyway: the linker then stamps the program with the time it was linked.
chmod 0755 "$install/ovalith.exe"
chmod 0644 "$install/LICENSE.txt" "$install/README.txt"
touch -h -d "@${SOURCE_DATE_EPOCH:-$(stat -c %Y "$install/ovalith.exe")}" "${files[@]/#/$install/}"
# ZIP and ZIPOPT would add options of the caller's.
(cd "$install" && env -u ZIP -u ZIPOPT TZ=UTC LC_ALL=C zip -X -D -q "$zip" "${files[@]}") ||
  exit 1
run_logged "installer" "$out/logs/makensis.log" makensis -WX -V2 -INPUTCHARSET UTF8 \
  "-DSTAGE=$install" "-DOUTFILE=$setup" "$build/ovalith.nsi" || exit 1

note "wrote, of $(stat -c %s "$install/ovalith.exe") bytes of ovalith.exe:"
for file in "$zip" "$setup"; do
  echo "   ${file#"$PWD"/} ($(stat -c %s "$file") bytes)" >&2
done
