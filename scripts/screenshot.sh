#!/bin/sh
# Photographs the window in the middle of an update for the README, on a
# virtual X display: a simulated Tz3k at wire speed, the erase warning
# answered, Start pressed, the picture taken halfway through the upload.
# Usage: scripts/screenshot.sh [output.png]   (default: docs/window-update.png)
set -eu
cd "$(dirname "$0")/.."
out=${1:-docs/window-update.png}
scripts/setup.sh default

if [ -z "${VOROBSL_ON_XVFB:-}" ]; then
  exec env VOROBSL_ON_XVFB=1 xvfb-run -a -s "-screen 0 480x400x24" "$0" "$@"
fi

bin=build/default
work=$(mktemp -d "${TMPDIR:-/tmp}/vorobsl-shot.XXXXXX")
sim_pid=""
window_pid=""
. scripts/driving.sh
cleanup() {
  # shellcheck disable=SC2086
  stop_processes $window_pid $sim_pid
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

halfway() {
  [ "$(grep -c 'host > W' "$work/trace")" -ge 20 ]
}

"$bin/sim/vorobsl-sim" --model Tz3k --wire-speed --trace --link "$work/port" \
  >"$work/sim.out" 2>"$work/trace" &
sim_pid=$!
wait_for 5 test -e "$work/port"

VOROBSL_EXTRA_PORTS="$work/port" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  "$bin/app/qt/vorobsl-window" 2>"$work/window.err" &
window_pid=$!
wait_for 10 xdotool search --name "^Data Erase Warning\$"
press "Data Erase Warning" Return
press "Tz3k Firmware Updater" Return
wait_for 120 halfway

mkdir -p "$(dirname "$out")"
import -window "$(xdotool search --name '^Tz3k Firmware Updater$' | head -n 1)" "$out"
echo "screenshot.sh: wrote $out"
