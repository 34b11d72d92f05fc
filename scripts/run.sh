#!/bin/sh
# The main job on a machine without instruments: build, start a simulated Tz3k
# on a pseudo-terminal and update it with the built-in firmware through
# `vorobsl update`, then ask it who it is now.
#
# With --window, the window opens instead, with the simulated instrument's
# port first in its list: press Start and watch the update. Its settings and
# files go to a scratch folder, so your own port list and settings stay as
# they are.
#
# Usage: scripts/run.sh [--window] [vorobsl-sim options...]
#        (default options: --model Tz3k --wire-speed)
set -eu
cd "$(dirname "$0")/.."
window=""
if [ "${1:-}" = "--window" ]; then
  window=yes
  shift
fi
scripts/setup.sh default

bin=build/default
work=$(mktemp -d "${TMPDIR:-/tmp}/vorobsl-run.XXXXXX")
sim_pid=""
cleanup() {
  for pid in $sim_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

[ "$#" -gt 0 ] || set -- --model Tz3k --wire-speed
"$bin/sim/vorobsl-sim" "$@" --link "$work/port" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -e "$work/port" ] && break; sleep 0.2; done
echo "Simulated instrument on $(head -n 1 "$work/sim.out") (linked at $work/port)"
echo

if [ -n "$window" ]; then
  if [ ! -x "$bin/app/qt/vorobsl-window" ]; then
    echo "run.sh: the window was not built (Qt 6 not found)" >&2
    exit 1
  fi
  VOROBSL_EXTRA_PORTS="$work/port" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$bin/app/qt/vorobsl-window"
  exit 0
fi

"$bin/cli/vorobsl" info --port "$work/port" --data-dir "$work/data"
echo
"$bin/cli/vorobsl" update --port "$work/port" --data-dir "$work/data" --yes
echo
"$bin/cli/vorobsl" info --port "$work/port" --data-dir "$work/data"
