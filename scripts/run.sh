#!/bin/sh
# The main job on a machine without instruments: build, start a simulated Tz3k
# on a pseudo-terminal and update it with the built-in firmware through
# `vorobsl update`, then ask it who it is now.
# Usage: scripts/run.sh [vorobsl-sim options...]   (default: --model Tz3k --wire-speed)
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh default

bin=build/default
work=$(mktemp -d "${TMPDIR:-/tmp}/vorobsl-run.XXXXXX")
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

[ "$#" -gt 0 ] || set -- --model Tz3k --wire-speed
"$bin/sim/vorobsl-sim" "$@" --link "$work/port" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -e "$work/port" ] && break; sleep 0.2; done
echo "Simulated instrument on $(head -n 1 "$work/sim.out") (linked at $work/port)"
echo

"$bin/cli/vorobsl" info --port "$work/port" --data-dir "$work/data"
echo
"$bin/cli/vorobsl" update --port "$work/port" --data-dir "$work/data" --yes
echo
"$bin/cli/vorobsl" info --port "$work/port" --data-dir "$work/data"
