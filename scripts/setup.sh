#!/bin/sh
# Installs what building and testing need on Debian 12, then configures and builds.
# Usage: scripts/setup.sh [--packages-only] [preset...]   (default: the "default" preset)
# --packages-only installs what the presets need and builds nothing.
set -eu
cd "$(dirname "$0")/.."
packages_only=""
if [ "${1:-}" = --packages-only ]; then
  packages_only=1
  shift
fi

packages="build-essential cmake ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev srecord"
# The update journal and the command line's --json documents are JSON; the
# documents are checked against their schema (docs/vorobsl.schema.json).
packages="$packages nlohmann-json3-dev python3-jsonschema"
# The README's examples pipe --json into jq.
packages="$packages jq"
# The programs' command lines are parsed by CLI11.
packages="$packages libcli11-dev"
# The Debian package: man pages made from --help, and its check.
packages="$packages help2man lintian"
# The window (Qt 6 Widgets and SVG), a sans face for it, and a virtual display
# with the tools that drive it and photograph it for the README.
packages="$packages qt6-base-dev qt6-svg-dev fonts-liberation2 xvfb xauth xdotool imagemagick"
# The window's latency benchmark presses keys through the X server (XTest).
packages="$packages libxtst-dev"
# The fuzz targets: clang with libFuzzer and the sanitizers' runtime.
packages="$packages clang-14 libclang-rt-14-dev"
# Virtual serial pairs (socat) and a serial device server (ser2net) for the
# tests of pseudo-terminal peers and network ports.
packages="$packages socat ser2net"
# Signed firmware files: checked with libgcrypt (Ed25519, BLAKE2b); the tests
# sign with the minisign tool, as the maker does.
packages="$packages libgcrypt20-dev minisign"
# The Windows programs: cross-built with mingw-w64, tested under Wine, packed in a zip
# and in an installer (NSIS).
case " $* " in
  *" windows "*) packages="$packages g++-mingw-w64-x86-64-posix wine wine64 fonts-wine zip unzip nsis libgcrypt-mingw-w64-dev" ;;
esac

missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $as_root apt-get update -q
  # shellcheck disable=SC2086
  $as_root apt-get install -y -q --no-install-recommends $missing
fi

[ -z "$packages_only" ] || exit 0
[ "$#" -gt 0 ] || set -- default
for preset in "$@"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
