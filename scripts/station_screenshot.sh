#!/bin/sh
# Photographs the station's window for docs/station.md with several instruments
# in flight, on a virtual X display: simulated Tz3ks at wire speed plugged in
# one after another as links in a watched folder (one already up to date, one
# with flat batteries), Start pressed and the erase warning answered, the
# picture taken once the first are done and the rest mid-upload.
# Usage: scripts/station_screenshot.sh [output.png]   (default: docs/station.png)
set -eu
cd "$(dirname "$0")/.."
out=${1:-docs/station.png}
scripts/setup.sh default

if [ -z "${VOROBSL_ON_XVFB:-}" ]; then
  exec env VOROBSL_ON_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

bin=build/default
work=$(mktemp -d "${TMPDIR:-/tmp}/vorobsl-station-shot.XXXXXX")
mkdir "$work/watch"
window_pid=""
sim_pids=""
. scripts/driving.sh
cleanup() {
  # shellcheck disable=SC2086
  stop_processes $window_pid $sim_pids
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Plugs in instrument $1 (its adapter's serial number), with more of
# vorobsl-sim's options after it.
plug() {
  number=$1
  shift
  "$bin/sim/vorobsl-sim" --model Tz3k --serial "TK-3100$number" --wire-speed --trace \
    --link "$work/watch/usb-FTDI_FT232R_USB_UART_A5${number}85B-if00-port0" "$@" \
    >/dev/null 2>"$work/trace$number" &
  sim_pids="$sim_pids $!"
}
uploading() {
  [ "$(grep -c 'host > W' "$work/trace$1")" -ge "$2" ]
}
finished() {
  grep -q '"outcome":"updated"' "$work/data/reports/"*.jsonl
}

"$bin/app/qt/station/vorobsl-station" --watch "$work/watch" --data-dir "$work/data" \
  2>"$work/window.err" &
window_pid=$!
wait_for 10 xdotool search --name "^VoroBSL Production Station\$"
press "VoroBSL Production Station" Return
wait_for 10 xdotool search --name "^Data Erase Warning\$"
press "Data Erase Warning" Return

plug 41
plug 42 --firmware-version 2.04
plug 43
wait_for 60 uploading 41 35
plug 44 --battery 6
plug 45
plug 46
wait_for 60 finished
wait_for 60 uploading 46 10

mkdir -p "$(dirname "$out")"
import -window "$(xdotool search --name '^VoroBSL Production Station$' | head -n 1)" "$out"
echo "station_screenshot.sh: wrote $out"
