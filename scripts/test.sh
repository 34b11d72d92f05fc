#!/bin/sh
# The whole test suite: everything in the normal build, then the engine's tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh default asan
ctest --preset default -j2
ctest --preset asan -j2
