#!/bin/sh
# Builds the benchmarks in release mode and runs them.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh bench
build/bench/bench/vorobsl_bench "$@"
