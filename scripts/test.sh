#!/bin/sh
# The whole test suite: everything in the normal build, then the engine's tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target for 20 seconds on its corpus.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh default asan
ctest --preset default -j2
ctest --preset asan -j2
scripts/fuzz.sh 20
