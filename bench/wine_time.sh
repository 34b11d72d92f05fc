#!/bin/sh
# One whole update under Wine from the command line, the instrument at wire
# speed, timed against the same update by the Linux build: Wine's comm port
# should cost next to nothing (goal: a ratio of at most 1.1). Needs the
# Windows programs and their Wine prefix, which scripts/windows.sh makes.
# Usage: bench/wine_time.sh
set -eu
cd "$(dirname "$0")/.."
bin=build/windows
export WINEPREFIX="$PWD/$bin/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -x "$bin/cli/vorobsl.exe" ] || [ ! -d "$WINEPREFIX" ]; then
  echo "wine_time.sh: no Windows build: run scripts/windows.sh first" >&2
  exit 1
fi
. scripts/driving.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/vorobsl-wine-time.XXXXXX")
sim_pid=""
trap 'stop_processes $sim_pid; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
# A simulated Tz3k at wire speed; COM5 becomes its pseudo-terminal.
start_sim() {
  : >"$work/sim.out"
  build/default/sim/vorobsl-sim --model Tz3k --wire-speed >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  wait_for 5 test -s "$work/sim.out"
  ln -sfn "$(head -n 1 "$work/sim.out")" "$WINEPREFIX/dosdevices/com5"
}
milliseconds() { date +%s%3N; }

start_sim
took=$(milliseconds)
# Wine without address randomisation, as in the tests (cmake/mingw-w64-x86_64.cmake).
setarch -R wine "$bin/cli/vorobsl.exe" update --port COM5 --yes --data-dir 'C:\users\Public\VoroBSL-bench' \
  >"$work/update.out"
wine_ms=$(($(milliseconds) - took))
grep -q '^Successfully updated firmware in ' "$work/update.out"
stop_processes $sim_pid
start_sim
took=$(milliseconds)
build/default/cli/vorobsl update --port "$(head -n 1 "$work/sim.out")" --yes \
  --data-dir "$work/linux-data" >/dev/null
linux_ms=$(($(milliseconds) - took))
echo "wine_time.sh: update at wire speed under Wine $wine_ms ms, on Linux $linux_ms ms," \
  "ratio $(awk "BEGIN { printf \"%.3f\", $wine_ms / $linux_ms }") (goal 1.1)"
