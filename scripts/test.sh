#!/bin/sh
# The whole test suite: everything in the normal build (the Debian package's
# contents and lintian among it), then the engine's tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the command line's updates
# of several instruments at once and the window's update on its own thread
# under ThreadSanitizer, then each fuzz target for
# 20 seconds on its corpus, then the Windows programs under Wine. As root
# (CI), the package is also installed, run and removed.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh default asan tsan
ctest --preset default -j2
if [ "$(id -u)" -eq 0 ]; then
  tests/package/check_package.sh --install "$(scripts/package.sh | tail -n 1)"
fi
ctest --preset asan -j2
ctest --preset tsan -j2
scripts/fuzz.sh 20
scripts/windows.sh
