#!/bin/sh
# The Windows programs, built and tested on this Debian machine: cross-builds
# them with mingw-w64, runs their test suite under Wine, then updates a
# simulated Tz3k with vorobsl.exe under Wine through a Wine COM port mapped to
# the simulator's pseudo-terminal, and packs build/windows/vorobsl-windows-x86_64.zip.
#
# Then the same update through vorobsl-window.exe, driven as a person would
# on a virtual X display, and a picture of the window afterwards
# (build/windows/vorobsl-window.png; docs/windows-window.png is a copy).
#
# Wine keeps its throwaway prefix in build/windows/wine, made once and reused.
# Usage: scripts/windows.sh
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
export WINEPREFIX="$root/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
seconds() { date +%s; }
if [ -z "${VOROBSL_ON_XVFB:-}" ]; then
  # The Linux build gives vorobsl-sim.
  step=$(seconds)
  scripts/setup.sh default windows >/dev/null
  echo "windows.sh: built in $(($(seconds) - step)) s"
  step=$(seconds)
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  echo "windows.sh: Wine prefix ready in $(($(seconds) - step)) s"
  exec env VOROBSL_ON_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

bin=build/windows
work=$(mktemp -d "${TMPDIR:-/tmp}/vorobsl-windows.XXXXXX")
sim_pid=""
window_pid=""
. scripts/driving.sh
cleanup() {
  # shellcheck disable=SC2086
  stop_processes $window_pid $sim_pid
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

started=$(seconds)
# Starts a simulated Tz3k (its firmware older than the built-in image), with
# the simulator's further options; COM5 becomes its pseudo-terminal.
start_sim() {
  build/default/sim/vorobsl-sim --model Tz3k "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid="$sim_pid $!"
  wait_for 5 test -s "$work/sim.out"
  ln -sfn "$(head -n 1 "$work/sim.out")" "$WINEPREFIX/dosdevices/com5"
}
stop_sim() {
  # shellcheck disable=SC2086
  stop_processes $sim_pid
  sim_pid=""
  : >"$work/sim.out"
}

step=$(seconds)
# Most tests need no display, and Wine starts quicker without one. A test
# program that loses Wine's server at its start ("wine client error") runs
# once more.
env -u DISPLAY ctest --preset windows -j2 -LE display --repeat until-pass:2
# The window's own tests on the virtual display, at 96 DPI and at 144 (as a
# monitor at 150 % is): the window must be drawn at the monitor's scale.
desktop='HKCU\Control Panel\Desktop'
ctest --preset windows -L display --repeat until-pass:2
wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
wineserver -w
status=0
VOROBSL_TEST_DPI=144 ctest --preset windows -L display --repeat until-pass:2 || status=$?
wine reg delete "$desktop" /v LogPixels /f >/dev/null
wineserver -w
[ "$status" -eq 0 ]
echo "windows.sh: tests under Wine in $(($(seconds) - step)) s"

# One whole update under Wine from the command line, the instrument at wire
# speed, timed against the same update by the Linux build: Wine's comm port
# should cost next to nothing (goal: a ratio of at most 1.1).
milliseconds() { date +%s%3N; }
step=$(seconds)
start_sim --wire-speed
data='C:\users\Public\VoroBSL-test'
took=$(milliseconds)
wine "$bin/cli/vorobsl.exe" update --port COM5 --yes --data-dir "$data" | tee "$work/update.out"
wine_ms=$(($(milliseconds) - took))
wine "$bin/cli/vorobsl.exe" info --port COM5 --data-dir "$data" | tee "$work/info.out"
grep -q '^Successfully updated firmware in ' "$work/update.out"
grep -q '^Firmware: TZ3K 2.04 (204)' "$work/info.out"
stop_sim
start_sim --wire-speed
took=$(milliseconds)
build/default/cli/vorobsl update --port "$(head -n 1 "$work/sim.out")" --yes \
  --data-dir "$work/linux-data" >/dev/null
linux_ms=$(($(milliseconds) - took))
stop_sim
echo "windows.sh: update at wire speed under Wine $wine_ms ms, on Linux $linux_ms ms," \
  "ratio $(awk "BEGIN { printf \"%.3f\", $wine_ms / $linux_ms }") (goal 1.1)"
echo "windows.sh: updates under Wine and on Linux in $(($(seconds) - step)) s"

# The same through the window: the erase warning answered, Start pressed.
# A verbose log (set in the registry as the menu would) says when it is done.
step=$(seconds)
start_sim
key='HKCU\Software\Halvern Devices, Inc\VoroBSL'
# No window manager on the virtual display: Wine draws the title bars itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
wine reg delete "$key" /f >/dev/null 2>&1 || true
wine reg add "$key" /v VerboseLog /t REG_DWORD /d 1 /f >/dev/null
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Halvern/VoroBSL"
rm -f "$appdata/frmMain.errors.txt"
VOROBSL_EXTRA_PORTS=COM5 wine "$bin/app/win32/vorobsl-window.exe" >"$work/window.out" 2>&1 &
window_pid=$!
finished() { grep -q 'Finished updating device in' "$appdata/frmMain.errors.txt"; }
wait_for 60 xdotool search --name '^Data Erase Warning$'
press "Data Erase Warning" Return
wait_for 10 xdotool search --name '^Tz3k Firmware Updater$'
press "Tz3k Firmware Updater" Return
wait_for 180 finished
sleep 1  # the last status line painted
import -window "$(xdotool search --name '^Tz3k Firmware Updater$' | head -n 1)" \
  "$bin/vorobsl-window.png"
press "Tz3k Firmware Updater" Escape
wait "$window_pid"
window_pid=""
wine reg query "$key" | tee "$work/settings.out"
grep -q 'CommPort.*COM5' "$work/settings.out"
wine "$bin/cli/vorobsl.exe" info --port COM5 --data-dir "$data" | tee "$work/info.out"
grep -q '^Firmware: TZ3K 2.04 (204)' "$work/info.out"
stop_sim
echo "windows.sh: update through the window under Wine in $(($(seconds) - step)) s"

# The programs for Windows users.
rm -f "$bin/vorobsl-windows-x86_64.zip"
zip -j -q "$bin/vorobsl-windows-x86_64.zip" "$bin/cli/vorobsl.exe" \
  "$bin/app/win32/vorobsl-window.exe" docs/windows-readme.txt
echo "windows.sh: wrote $bin/vorobsl-windows-x86_64.zip"
echo "windows.sh: all done in $(($(seconds) - started)) s"
