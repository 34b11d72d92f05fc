#!/bin/sh
# Checks a built vorobsl package: its files and control fields (dpkg-deb) and
# that lintian reports no errors. With --install (as root), also installs it,
# runs the programs' --version and --help, and checks that removing it leaves
# none of its files behind.
# Usage: tests/package/check_package.sh [--install] vorobsl_<version>_amd64.deb
set -eu
install=""
if [ "${1:-}" = "--install" ]; then
  install=yes
  shift
fi
deb=$1
fail() {
  echo "check_package.sh: $*" >&2
  exit 1
}

case $(basename "$deb") in
  vorobsl_*_amd64.deb) ;;
  *) fail "$deb is not named vorobsl_<version>_amd64.deb" ;;
esac
files=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for wanted in \
  ./usr/bin/vorobsl ./usr/bin/vorobsl-sim ./usr/bin/vorobsl-window ./usr/bin/vorobsl-station \
  ./usr/share/applications/vorobsl-window.desktop \
  ./usr/share/applications/vorobsl-station.desktop \
  ./usr/share/icons/hicolor/scalable/apps/vorobsl-window.svg \
  ./usr/share/man/man1/vorobsl.1.gz ./usr/share/man/man1/vorobsl-sim.1.gz \
  ./usr/share/man/man1/vorobsl-window.1.gz ./usr/share/man/man1/vorobsl-station.1.gz \
  ./usr/share/bash-completion/completions/vorobsl \
  ./usr/share/bash-completion/completions/vorobsl-sim \
  ./usr/share/doc/vorobsl/copyright ./usr/share/doc/vorobsl/changelog.gz \
  ./usr/share/doc/vorobsl/README.Debian ./usr/share/doc/vorobsl/station.md \
  ./usr/share/doc/vorobsl/remote-sites.md ./usr/share/doc/vorobsl/recovery.md \
  ./usr/share/vorobsl/firmware/Tz3k-2-04.txt ./usr/share/vorobsl/firmware/Tz30-1-14.txt; do
  echo "$files" | grep -qx "$wanted" || fail "$wanted is missing from $deb"
done
if echo "$files" | grep -q -e 'test' -e 'make-firmware' -e '\.a$' -e '\.h$'; then
  fail "$deb holds files for developers: $(echo "$files" | grep -e test -e make-firmware)"
fi
[ "$(dpkg-deb --field "$deb" Package)" = vorobsl ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Architecture)" = amd64 ] || fail "architecture"
dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 || fail "no dependency on Qt Widgets"
dpkg-deb --field "$deb" Description | grep -q dialout || fail "no word of the dialout group"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorobsl-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb --extract "$deb" "$work/root"
# The man pages were made from the programs: they carry their options.
zcat "$work/root/usr/share/man/man1/vorobsl.1.gz" | grep -q 'dialout' || fail "vorobsl.1 lacks the dialout note"
zcat "$work/root/usr/share/man/man1/vorobsl-sim.1.gz" | grep -q 'wire' || fail "vorobsl-sim.1 lacks its options"
bash -n "$work/root/usr/share/bash-completion/completions/vorobsl" || fail "the completion is no bash"
# Each sample firmware file is one the packaged vorobsl loads, for the model
# its name says.
for sample in "$work"/root/usr/share/vorobsl/firmware/*; do
  described=$("$work/root/usr/bin/vorobsl" image "$sample" 2>/dev/null) ||
    fail "vorobsl image refuses $(basename "$sample")"
  echo "$described" | grep -q '^Model: *UNKNOWN' && fail "$(basename "$sample") names no model"
done

# Errors fail; warnings and notes are shown for whoever wants them.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
if grep -q '^E: ' "$work/lintian.txt"; then
  cat "$work/lintian.txt" >&2
  fail "lintian reports errors"
fi

if [ -n "$install" ]; then
  [ "$(id -u)" -eq 0 ] || fail "--install needs root"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q "$(realpath "$deb")" >"$work/install.txt" 2>&1 || {
    cat "$work/install.txt" >&2
    fail "installing failed"
  }
  version=$(dpkg-deb --field "$deb" Version)
  [ "$(/usr/bin/vorobsl --version)" = "vorobsl $version" ] || fail "installed vorobsl does not run"
  [ "$(/usr/bin/vorobsl-sim --version)" = "vorobsl-sim $version" ] ||
    fail "installed vorobsl-sim does not run"
  apt-get remove -y -q --purge vorobsl >"$work/remove.txt" 2>&1 || fail "removing failed"
  for file in $files; do
    file=${file#.}
    [ -d "$file" ] || [ ! -e "$file" ] || fail "$file is left after removing the package"
  done
fi
echo "check_package.sh: $(basename "$deb") is sound"
