#!/bin/sh
# Builds the benchmarks in release mode and runs them: the Google Benchmark
# binary (arguments go to it), then two real updates at wire speed over
# pseudo-terminals: the update's time against its lower bound on the line
# (bench/wire_time.py), eight instruments side by side against one
# (bench/parallel_update.py), the update through ser2net on the loopback,
# raw and RFC 2217, also behind 50 ms and 200 ms of round trip
# (bench/network_time.py), the window's answer to the keyboard idle and
# mid-upload (bench/window_latency.py), and the station with sixteen
# instruments plugged in over ten seconds against one (bench/station_time.py),
# and, where scripts/windows.sh has made the Windows programs, an update under
# Wine against one on Linux (bench/wine_time.sh).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh bench
build/bench/bench/vorobsl_bench "$@"
bench/wire_time.py build/bench
bench/parallel_update.py build/bench
bench/network_time.py build/bench
bench/window_latency.py build/bench
bench/station_time.py build/bench
if [ -x build/windows/cli/vorobsl.exe ]; then
  bench/wine_time.sh
else
  echo "bench.sh: no Windows build, no time under Wine (scripts/windows.sh makes it)"
fi
