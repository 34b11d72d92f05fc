#!/bin/sh
# Builds the Debian package build/default/package/vorobsl_<version>_amd64.deb
# (the normal build, then CPack) and prints its path.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh default
rm -f build/default/package/vorobsl_*.deb
(cd build/default && cpack -G DEB >/dev/null)
ls build/default/package/vorobsl_*.deb
