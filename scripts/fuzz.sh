#!/bin/sh
# Runs each fuzz target for the given seconds (default 60), two at a time (the
# machine's two cores), starting from its seed corpus in fuzz/corpus/. The
# targets are built in the AddressSanitizer tree (clang 14: libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer), which the test suite has
# made already. Inputs that found new paths stay in build/asan/runs/. A crash,
# leak, UB report or hang is copied to fuzz/regressions/<target>/, which the
# normal test suite replays; the script then fails. The test suite runs each
# target for 5 s; run it longer by hand before a release, or overnight.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ "$#" -gt 0 ] && shift
targets=${*:-"logger sdi12 bootloader instrument ti_txt settings_file settings_round_trip journal signature"}

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
scripts/setup.sh asan >/dev/null

runs=build/asan/runs
rm -f "$runs"/*.failed
# Runs one target; a fault leaves its inputs in fuzz/regressions and a mark.
fuzz_one() {
  target=$1
  mkdir -p "$runs/$target" "$runs/$target-found"
  regressions=fuzz/regressions/$target
  set -- "$runs/$target" "fuzz/corpus/$target"
  [ -d "$regressions" ] && set -- "$@" "$regressions"
  if ! "build/asan/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$runs/$target-found/" "$@" \
      >"$runs/$target.log" 2>&1; then
    mkdir -p "$regressions"
    cp "$runs/$target-found/"* "$regressions/"
    : >"$runs/$target.failed"
  fi
}
mkdir -p "$runs"
set -- $targets
while [ "$#" -gt 0 ]; do
  fuzz_one "$1" &
  first=$!
  second=""
  if [ "$#" -gt 1 ]; then
    fuzz_one "$2" &
    second=$!
  fi
  wait "$first"
  [ -z "$second" ] || wait "$second"
  shift
  [ "$#" -gt 0 ] && shift
done

found=""
for target in $targets; do
  echo "== $target: $seconds s"
  if [ -e "$runs/$target.failed" ]; then
    found="$found $target"
    grep -E 'ERROR|SUMMARY|runtime error' "$runs/$target.log" | head -n 5
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$runs/$target.log" | tail -n 3
done
if [ -n "$found" ]; then
  echo "fuzzing found faults in:$found (inputs kept in fuzz/regressions/; logs in $runs/)"
  exit 1
fi
