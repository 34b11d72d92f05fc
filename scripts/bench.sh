#!/bin/sh
# Builds the benchmarks in release mode and runs them: the Google Benchmark
# binary (arguments go to it), then two real updates at wire speed over
# pseudo-terminals: the update's time against its lower bound on the line
# (bench/wire_time.py), and eight instruments side by side against one
# (bench/parallel_update.py).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh bench
build/bench/bench/vorobsl_bench "$@"
bench/wire_time.py build/bench
bench/parallel_update.py build/bench
