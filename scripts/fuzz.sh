#!/bin/sh
# Builds the fuzz targets (clang 14: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given seconds (default 60),
# one after the other, starting from its seed corpus in fuzz/corpus/. Inputs
# that found new paths stay in build/fuzz/runs/. A crash, leak, UB report or
# hang is copied to fuzz/regressions/<target>/, which the normal test suite
# replays; the script then fails.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ "$#" -gt 0 ] && shift
targets=${*:-"logger sdi12 bootloader instrument ti_txt settings_file settings_round_trip journal signature"}

# The packages (and the normal build, which the test suite has made already),
# then only the fuzz targets in their own build.
scripts/setup.sh default
cmake --preset fuzz >/dev/null
# shellcheck disable=SC2046
cmake --build --preset fuzz --target $(for t in $targets; do printf '%s_fuzz ' "$t"; done)

runs=build/fuzz/runs
found=""
for target in $targets; do
  mkdir -p "$runs/$target" "$runs/$target-found"
  regressions=fuzz/regressions/$target
  set -- "$runs/$target" "fuzz/corpus/$target"
  [ -d "$regressions" ] && set -- "$@" "$regressions"
  echo "== $target: $seconds s"
  if ! "build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$runs/$target-found/" "$@" \
      >"$runs/$target.log" 2>&1; then
    mkdir -p "$regressions"
    cp "$runs/$target-found/"* "$regressions/"
    found="$found $target"
    grep -E 'ERROR|SUMMARY|runtime error' "$runs/$target.log" | head -n 5
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$runs/$target.log" | tail -n 3
done
if [ -n "$found" ]; then
  echo "fuzzing found faults in:$found (inputs kept in fuzz/regressions/; logs in $runs/)"
  exit 1
fi
