#!/bin/sh
# The whole test suite, fastest first so a failure shows in minutes: the
# normal build's unit tests, then its end-to-end tests (real programs, the
# Debian package and lintian; as root, as in CI, the package is also
# installed, run and removed), then the engine's tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang, in the tree that
# also holds the fuzz targets), the command line's updates of several
# instruments at once, the window's update on its own thread and the station
# under ThreadSanitizer, and each fuzz target for 5 seconds on its corpus (two
# at a time; scripts/fuzz.sh runs them longer). The Windows programs are
# built and tested under Wine beside all that, from the normal build on: the
# Linux stages' tests spend most of their time waiting for simulated
# instruments, and Wine's tests and builds take the processor time they leave.
# The Windows stage's output is shown when it ends. Each stage says how long
# it took. Builds go through ccache, whose cache (~/.cache/ccache) outlives
# the clone: a second run on the same machine compiles little.
set -eu
cd "$(dirname "$0")/.."
# Hits across clones in other folders: paths below the clone are hashed as
# relative ones, and the folder a file is compiled in is left out of the hash,
# which ccache would otherwise take in with -g (the debug information then
# names the folder of the clone that first compiled it).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
started=$(date +%s)
stage_start=$started
stage() {
  now=$(date +%s)
  [ -n "${stage_name:-}" ] && echo "test.sh: $stage_name in $((now - stage_start)) s"
  stage_name=$1
  stage_start=$now
  echo "test.sh: $stage_name..."
}

# Four tests at a time on two cores: most of a test's time is spent waiting
# for a simulated instrument's answer, not computing.
stage "packages and the normal build"
scripts/setup.sh --packages-only default windows
scripts/setup.sh default
# In a session of its own, so that it can be ended whole, with Wine, its
# servers and its virtual displays, should a Linux stage fail first.
windows_log=build/windows-stage.log
VOROBSL_DEFAULT_BUILT=1 setsid scripts/windows.sh >"$windows_log" 2>&1 &
windows_pid=$!
windows_started=$(date +%s)
trap '[ -z "${windows_pid:-}" ] || kill -TERM -- "-$windows_pid" 2>/dev/null || true' EXIT
stage "unit tests"
ctest --preset default -j4 -LE "cli|package"
stage "end-to-end tests and the package"
ctest --preset default -j4 -L "cli|package"
if [ "$(id -u)" -eq 0 ]; then
  tests/package/check_package.sh --install "$(scripts/package.sh | tail -n 1)"
fi
stage "AddressSanitizer build and tests"
scripts/setup.sh asan
ctest --preset asan -j4
stage "ThreadSanitizer build and tests"
scripts/setup.sh tsan
ctest --preset tsan -j4
stage "fuzzing"
scripts/fuzz.sh 5
stage "the Windows programs under Wine (started after the normal build)"
status=0
wait "$windows_pid" || status=$?
windows_pid=""
cat "$windows_log"
echo "test.sh: the Windows stage took $(($(date +%s) - windows_started)) s beside the others"
[ "$status" -eq 0 ] || { echo "test.sh: the Windows stage failed ($status)" >&2; exit 1; }
stage "done"
echo "test.sh: all stages in $(($(date +%s) - started)) s"
