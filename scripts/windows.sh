#!/bin/sh
# The Windows programs, built and tested on this Debian machine: cross-builds
# them with mingw-w64, runs their test suite under Wine, then updates a
# simulated Tz3k with vorobsl.exe under Wine through a Wine COM port mapped to
# the simulator's pseudo-terminal.
#
# Then the same update through vorobsl-window.exe, driven as a person would
# on a virtual X display; with --picture, a picture of the window afterwards
# (build/windows/vorobsl-window.png; docs/windows-window.png is a copy).
#
# Then what Windows users get, in build/windows: the folder
# vorobsl-<version>/ (the programs, README.txt and LICENSE.txt), packed in
# vorobsl-<version>-windows-x86_64.zip and in the installer
# vorobsl-<version>-setup.exe (NSIS, packaging/windows/vorobsl.nsi), which is
# installed, checked and uninstalled in a fresh Wine prefix.
#
# Signing: VOROBSL_SIGN, when set, is a command (words separated by blanks)
# run with a file's path appended on each program, on the uninstaller and on
# the installer; it must sign the file in place and exit 0 (for example a
# script around osslsigncode and the release's certificate).
#
# Wine keeps its throwaway prefix in build/windows/wine, made once and reused.
# Usage: [VOROBSL_SIGN=COMMAND] scripts/windows.sh [--picture]
set -eu
# Every Wine start of the script (and of its tests) without address
# randomisation, which makes a start end at once now and then (see
# cmake/mingw-w64-x86_64.cmake).
[ -n "${VOROBSL_FIXED_LAYOUT:-}" ] || exec env VOROBSL_FIXED_LAYOUT=1 setarch -R "$0" "$@"
cd "$(dirname "$0")/.."
root=$(pwd)
export WINEPREFIX="$root/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
seconds() { date +%s; }
if [ -z "${VOROBSL_ON_XVFB:-}" ]; then
  # The Linux build gives vorobsl-sim; scripts/test.sh, which runs this
  # beside the Linux tests, has built it already and says so
  # (VOROBSL_DEFAULT_BUILT): a second build there would race its tests.
  step=$(seconds)
  if [ -n "${VOROBSL_DEFAULT_BUILT:-}" ]; then
    scripts/setup.sh windows >/dev/null
  else
    scripts/setup.sh default windows >/dev/null
  fi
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
xvfb_pid=""
. scripts/driving.sh
cleanup() {
  # shellcheck disable=SC2086
  stop_processes $window_pid $sim_pid $xvfb_pid
  # Every prefix's server: one kept by the tests would outlive the script.
  for prefix in "$WINEPREFIX" "$root/build/windows/wine" "$root/build/windows/wine-display-1"; do
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  done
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
# The window's tests run two at a time, each on a virtual display and in a
# Wine prefix of its own (a copy made once, reused): on one display two
# windows would take each other's keyboard focus.
displays="$root/tests/app/win32/displays.json"
second_prefix="$root/build/windows/wine-display-1"
[ -d "$second_prefix" ] || WINEPREFIX="$second_prefix" wineboot -i >/dev/null 2>&1
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
wait_for 10 test -s "$work/display"
export VOROBSL_DISPLAY_0="$DISPLAY" VOROBSL_WINEPREFIX_0="$WINEPREFIX" \
  VOROBSL_DISPLAY_1=":$(cat "$work/display")" VOROBSL_WINEPREFIX_1="$second_prefix"
# Runs the command in each prefix.
in_both() {
  "$@"
  (export WINEPREFIX="$second_prefix" && "$@")
}
# Wine's server is started once and kept (-p) for each run of tests: left to
# itself it ends a moment after its last program, and a test program starting
# just then loses it ("wine client error"). The prefix's own processes (its
# services) start with it, on /dev/null: started by a test, they would hold
# that test's output open, and ctest would wait for them.
serve_one() {
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  wineboot </dev/null >/dev/null 2>&1
}
serve() {
  in_both serve_one
}
# Most tests need no display, and Wine starts quicker without one.
(unset DISPLAY && serve_one && ctest --preset windows -j2 -LE display)
# The windows' own tests on the virtual displays, at 96 DPI, then those of
# their scale again at 144 (as a monitor at 150 % is) on the first display
# alone: the windows and their notices must be drawn at the monitor's scale.
# The keyboard's tests do not depend on it. The prefix's Wine started without
# a display; its windows need one that has.
desktop='HKCU\Control Panel\Desktop'
serve
ctest --preset windows -L display -j2 --resource-spec-file "$displays"
in_both wineserver -k 2>/dev/null || true
stop_processes $xvfb_pid
xvfb_pid=""
wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
serve_one
status=0
VOROBSL_TEST_DPI=144 ctest --preset windows -L display -R 'Scale|KeepToTheScreen' || status=$?
wine reg delete "$desktop" /v LogPixels /f >/dev/null
# What follows starts Wine's server as it needs it (and lets it end).
wineserver -k 2>/dev/null || true
[ "$status" -eq 0 ]
echo "windows.sh: tests under Wine in $(($(seconds) - step)) s"

# One whole update under Wine from the command line (bench/wine_time.sh
# times one at wire speed against Linux's).
step=$(seconds)
start_sim
data='C:\users\Public\VoroBSL-test'
wine "$bin/cli/vorobsl.exe" update --port COM5 --yes --data-dir "$data" | tee "$work/update.out"
wine "$bin/cli/vorobsl.exe" info --port COM5 --data-dir "$data" | tee "$work/info.out"
grep -q '^Successfully updated firmware in ' "$work/update.out"
grep -q '^Firmware: TZ3K 2.04 (204)' "$work/info.out"
stop_sim
echo "windows.sh: update under Wine in $(($(seconds) - step)) s"

# The data-erase question answered in Wine's console as a person would: the
# typed y echoed, Enter ending it. Then the history of the updates as CSV,
# redirected to a file as in a console: CR LF once.
step=$(seconds)
start_sim
python3 tests/cli/typed_answer.py --console "Continue? [y/N] " y "Successfully updated firmware" \
  wine "$bin/cli/vorobsl.exe" update --port COM5 --data-dir "$data"
stop_sim
wine "$bin/cli/vorobsl.exe" history --csv --data-dir "$data" >"$work/history.csv"
[ "$(grep -c "$(printf '\r')\$" "$work/history.csv")" -ge 3 ] &&
  ! grep -q "$(printf '\r\r')" "$work/history.csv" ||
  { od -c "$work/history.csv" | head; echo "windows.sh: history --csv ends lines otherwise than in CR LF" >&2; exit 1; }
echo "windows.sh: the console's question and history --csv under Wine in $(($(seconds) - step)) s"

# A signed firmware file under Wine, with the key it was signed with trusted
# (named as firmware files are: the name says the model and version): loaded
# when its signature holds; one changed byte refused before anything is said
# to the instrument.
step=$(seconds)
signed=$bin/tests/signature/signed
mkdir -p "$bin/signed" "$bin/changed"
cp "$signed/prehashed.txt" "$bin/signed/Tz3k-2-04.txt"
cp "$signed/prehashed.txt.minisig" "$bin/signed/Tz3k-2-04.txt.minisig"
cp "$signed/prehashed.txt.minisig" "$bin/changed/Tz3k-2-04.txt.minisig"
python3 - "$signed/prehashed.txt" "$bin/changed/Tz3k-2-04.txt" <<'PY'
import sys
text = open(sys.argv[1], "rb").read().splitlines(keepends=True)
line = bytearray(text[1])
line[0] = ord("0") if line[0] != ord("0") else ord("1")  # one hex digit of the code
text[1] = bytes(line)
open(sys.argv[2], "wb").write(b"".join(text))
PY
start_sim
if wine "$bin/cli/vorobsl.exe" update --port COM5 --yes --rep --firmware "$bin/changed/Tz3k-2-04.txt" \
  --trusted-key "$signed/signer.pub" --data-dir "$data" >"$work/changed.out" 2>&1; then
  echo "windows.sh: a changed signed file was loaded" >&2
  exit 1
fi
tr -d '\r' <"$work/changed.out" | grep -q '^Error -103$' &&
  ! grep -q 'Connecting to' "$work/changed.out" ||
  { cat "$work/changed.out"; echo "windows.sh: the changed file was not refused before the instrument" >&2; exit 1; }
wine "$bin/cli/vorobsl.exe" update --port COM5 --yes --rep --firmware "$bin/signed/Tz3k-2-04.txt" \
  --trusted-key "$signed/signer.pub" --data-dir "$data" | tee "$work/signed.out"
grep -q '^Successfully updated firmware in ' "$work/signed.out"
stop_sim
echo "windows.sh: a signed file loaded and a changed one refused under Wine in $(($(seconds) - step)) s"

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
if [ "${1:-}" = --picture ]; then
  sleep 1  # the last status line painted
  import -window "$(xdotool search --name '^Tz3k Firmware Updater$' | head -n 1)" \
    "$bin/vorobsl-window.png"
fi
press "Tz3k Firmware Updater" Escape
wait "$window_pid"
window_pid=""
wine reg query "$key" | tee "$work/settings.out"
grep -q 'CommPort.*COM5' "$work/settings.out"
wine "$bin/cli/vorobsl.exe" info --port COM5 --data-dir "$data" | tee "$work/info.out"
grep -q '^Firmware: TZ3K 2.04 (204)' "$work/info.out"
stop_sim
echo "windows.sh: update through the window under Wine in $(($(seconds) - step)) s"

# The programs for Windows users: one folder, with the readme and the
# licence in CRLF for Notepad, packed in a zip and in an installer.
step=$(seconds)
# The project's version, as CMake gave it to the programs (and the Debian package).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$bin/CMakeCache.txt")
name="vorobsl-$version"
zip="$bin/$name-windows-x86_64.zip"
rm -rf "${bin:?}/$name" "$zip"
mkdir "$bin/$name"
# The programs shipped stripped (a third of their size); their debug
# information stays in build/windows/symbols, each program linked to its file
# by name and checksum, for a debugger given a crash's program.
symbols="$bin/symbols"
mkdir -p "$symbols"
for program in "$bin/cli/vorobsl.exe" "$bin/app/win32/vorobsl-window.exe" \
  "$bin/app/win32/station/vorobsl-station.exe"; do
  debug="$symbols/${program##*/}.debug"
  x86_64-w64-mingw32-objcopy --only-keep-debug "$program" "$debug"
  x86_64-w64-mingw32-objcopy --strip-all --add-gnu-debuglink="$debug" "$program" \
    "$bin/$name/${program##*/}"
done
crlf() { awk '{ printf "%s\r\n", $0 }' "$1" >"$2"; }
crlf docs/windows-readme.txt "$bin/$name/README.txt"
crlf LICENSE "$bin/$name/LICENSE.txt"
crlf packaging/windows/THIRD-PARTY-NOTICES.txt "$bin/$name/THIRD-PARTY-NOTICES.txt"
# Where vorobsl --json's help says the documents' schema is.
cp docs/vorobsl.schema.json "$bin/$name/"
if [ -n "${VOROBSL_SIGN:-}" ]; then
  for program in "$bin/$name"/*.exe; do
    # shellcheck disable=SC2086
    $VOROBSL_SIGN "$program"
  done
fi
(cd "$bin" && zip -r -X -q "$name-windows-x86_64.zip" "$name")
# Makes an installer of version $1 holding the files in folder $2, as $3;
# further arguments go to makensis. Warnings fail it.
make_installer() {
  version_made=$1 files=$2 setup=$3
  shift 3
  makensis -V2 -WX -DVERSION="$version_made" -DFILES="$files" -DOUTFILE="$setup" "$@" \
    packaging/windows/vorobsl.nsi
}
make_installer "$version" "$root/$bin/$name" "$root/$bin/$name-setup.exe" \
  ${VOROBSL_SIGN:+"-DSIGN=$VOROBSL_SIGN"}
echo "windows.sh: wrote $zip and $bin/$name-setup.exe in $(($(seconds) - step)) s"

fail() {
  echo "windows.sh: $*" >&2
  exit 1
}
# The zip holds one folder with the programs, the readme, the licence and
# the third-party notices, whose lines end in CR LF, and the JSON schema.
printf '%s\n' "$name/" "$name/LICENSE.txt" "$name/README.txt" "$name/THIRD-PARTY-NOTICES.txt" \
  "$name/vorobsl-station.exe" "$name/vorobsl-window.exe" "$name/vorobsl.exe" \
  "$name/vorobsl.schema.json" >"$work/zip-expected.out"
unzip -Z1 "$zip" | LC_ALL=C sort | diff "$work/zip-expected.out" - || fail "$zip holds other files"
for text in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  unzip -p "$zip" "$name/$text" | grep -qv "$(printf '\r')\$" && fail "$text has lines without CR LF"
done
# The programs shipped carry no debug information, but the name of the file
# that holds it; that file is the program's own (a debugger checks its sum).
for program in "$bin/$name"/*.exe; do
  sections=$(x86_64-w64-mingw32-objdump -h "$program")
  ! printf '%s\n' "$sections" | grep -q '\.debug_info' || fail "$program carries debug information"
  printf '%s\n' "$sections" | grep -q '\.gnu_debuglink' || fail "$program names no debug file"
  x86_64-w64-mingw32-objdump -h "$symbols/${program##*/}.debug" | grep -q '\.debug_info' ||
    fail "$symbols/${program##*/}.debug holds no debug information"
done

# The installer as a Windows user meets it, in a fresh prefix (its Start-menu
# entries mirrored by Wine into a scratch XDG folder, not the desktop's menu):
# installed silently, checked, uninstalled with the user's files kept. Then an
# older version installed in a folder of the user's choice, the installer run
# over it (which must replace it there); the uninstaller and the installer
# refused while the window runs; the older one run again (which must not
# replace the newer); the installer run into another folder (which must
# remove the copy in the first, keeping the user's files); uninstalled with
# the user's files. Last, installed and uninstalled for the user alone.
step=$(seconds)
export WINEPREFIX="$work/prefix" XDG_DATA_HOME="$work/xdg-data" XDG_CONFIG_HOME="$work/xdg-config"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
drive="$WINEPREFIX/drive_c"
profile="$drive/users/$(id -un)"
user_data="$profile/AppData/Roaming/Halvern/VoroBSL"
# Where an installation for everyone (all) or for the user alone (user) puts
# its Start-menu folder and its entry in Programs and Features.
scope() {
  if [ "$1" = all ]; then
    menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/VoroBSL"
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VoroBSL'
  else
    menu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VoroBSL"
    uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VoroBSL'
  fi
}
# The entry in Programs and Features, one "name type value" a line.
uninstall_entry() {
  wine reg query "$uninstall_key" | tr -d '\r' | sed 's/^ *//; s/    / /g'
}
# Checks an installation in the folder C:\$1 (given with /): the packed
# files, the Start menu's shortcuts to them and the command prompt's there,
# the entry in Programs and Features, and the installed command line's
# version.
check_installed() {
  folder="C:\\$(printf %s "$1" | sed 's|/|\\|g')"
  for packed in "$bin/$name"/*; do
    cmp "$packed" "$drive/$1/${packed##*/}" || fail "$folder\\${packed##*/} is not the packed one"
  done
  for shortcut in "VoroBSL Firmware Updater:$folder\\vorobsl-window.exe" \
    "VoroBSL Production Station:$folder\\vorobsl-station.exe" \
    "VoroBSL Readme:$folder\\README.txt" "VoroBSL Command Prompt:PATH=$folder;%PATH%"; do
    tr -d '\0' <"$menu/${shortcut%%:*}.lnk" | grep -qF "${shortcut#*:}" ||
      fail "the Start menu has no ${shortcut%%:*} with ${shortcut#*:}"
  done
  uninstall_entry >"$work/entry.out"
  kilobytes=$(($(cat "$drive/$1"/* | wc -c) / 1024))
  for value in "DisplayName REG_SZ VoroBSL Firmware Updater" "DisplayVersion REG_SZ $version" \
    "Publisher REG_SZ Halvern Devices, Inc" "DisplayIcon REG_SZ $folder\\vorobsl-window.exe,0" \
    "UninstallString REG_SZ \"$folder\\uninstall.exe\"" \
    "EstimatedSize REG_DWORD 0x$(printf %x "$kilobytes")"; do
    grep -qxF "$value" "$work/entry.out" || fail "Programs and Features lacks: $value"
  done
  wine "$folder\\vorobsl.exe" --version | tr -d '\r' | grep -qx "vorobsl $version" ||
    fail "the installed vorobsl.exe is not version $version"
}
# Runs the uninstaller Programs and Features names, silently, with the
# further options, and waits for it: it goes on in a copy of itself.
uninstall() {
  uninstaller=$(uninstall_entry | sed -n 's/^UninstallString REG_SZ "\(.*\)"$/\1/p')
  wine "$uninstaller" /S "$@"
  wineserver -w
}
# Checks that nothing of the programs is left: not their folder C:\$1, the
# Start menu's folder, nor the entry in Programs and Features.
check_removed() {
  [ ! -e "$drive/$1" ] || fail "uninstalling left $1: $(ls "$drive/$1")"
  [ ! -e "$menu" ] || fail "uninstalling left the Start menu's folder"
  ! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "uninstalling left $uninstall_key"
}
# What the programs leave a user: the log and a journal entry, the window's settings.
user_files() {
  mkdir -p "$user_data/journal"
  echo log >"$user_data/frmMain.errors.txt"
  echo '{}' >"$user_data/journal/Tz3k-1-20260101T000000Z.json"
  wine reg add "$key" /v CommPort /d COM5 /f >/dev/null
}
user_files_kept() {
  [ -f "$user_data/journal/Tz3k-1-20260101T000000Z.json" ] && wine reg query "$key" >/dev/null ||
    fail "$* took the user's files or settings without being asked"
}
# Runs a silent installer or uninstaller that must refuse: status 2.
refused() {
  status=0
  wine "$@" || status=$?
  [ "$status" -eq 2 ] || fail "$* ended with $status, not refusing (2)"
}

scope all
wine "$bin/$name-setup.exe" /S
check_installed "Program Files/VoroBSL"
user_files
uninstall
check_removed "Program Files/VoroBSL"
user_files_kept "uninstalling"

mkdir "$work/older"
for packed in "$bin/$name"/*; do
  echo older >"$work/older/${packed##*/}"
done
make_installer 0.0.0.1 "$work/older" "$work/older-setup.exe"
wine "$work/older-setup.exe" /S '/D=C:\Tools\VoroBSL'
wine "$bin/$name-setup.exe" /S
check_installed Tools/VoroBSL
[ ! -e "$drive/Program Files/VoroBSL" ] || fail "the upgrade installed beside the older version"
# While the window runs (in repair mode: no erase warning comes first), the
# uninstaller (run in place, to be waited for: its _?= must be the unquoted
# last word, so a folder without blanks) and the installer refuse and change
# nothing; closed, they may.
wine "$drive/Tools/VoroBSL/vorobsl-window.exe" -rep >"$work/window.out" 2>&1 &
window_pid=$!
wait_for 60 xdotool search --onlyvisible --name '^Tz3k Firmware Updater$'
refused "$drive/Tools/VoroBSL/uninstall.exe" /S '_?=C:\Tools\VoroBSL'
refused "$bin/$name-setup.exe" /S
check_installed Tools/VoroBSL
press "Tz3k Firmware Updater" Escape
wait "$window_pid"
window_pid=""
refused "$work/older-setup.exe" /S
check_installed Tools/VoroBSL
wine "$bin/$name-setup.exe" /S '/D=C:\Other\VoroBSL'
check_installed Other/VoroBSL
[ ! -e "$drive/Tools/VoroBSL" ] || fail "installing into another folder left the earlier copy"
user_files_kept "installing into another folder"
uninstall /REMOVEDATA
check_removed Other/VoroBSL
[ ! -e "$user_data" ] && ! wine reg query "$key" >/dev/null 2>&1 ||
  fail "uninstalling with /REMOVEDATA left the user's files or settings"

# For the user alone: the user's own programs folder, Start menu and entry.
scope user
wine "$bin/$name-setup.exe" /S /CurrentUser
check_installed "users/$(id -un)/AppData/Local/Programs/VoroBSL"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VoroBSL' \
  >/dev/null 2>&1 || fail "installing for the user alone wrote the machine's list of programs"
uninstall
check_removed "users/$(id -un)/AppData/Local/Programs/VoroBSL"
echo "windows.sh: installed, checked and uninstalled under Wine in $(($(seconds) - step)) s"
echo "windows.sh: all done in $(($(seconds) - started)) s"
