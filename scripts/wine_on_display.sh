#!/bin/sh
# Runs a Windows test program under Wine on the virtual display ctest lent
# it: scripts/windows.sh starts two, each with a Wine prefix (and server) of
# its own, so that two windows' tests run side by side without taking each
# other's keyboard focus. Run otherwise (by hand, or to list a program's
# tests), the display and prefix are those already in force.
# ctest's resource spec names the displays "0" and "1"; windows.sh exports
# VOROBSL_DISPLAY_0, VOROBSL_WINEPREFIX_0 and the same for 1.
set -eu
lent=${CTEST_RESOURCE_GROUP_0_DISPLAY:-}
if [ -n "$lent" ]; then
  id=${lent#id:}
  id=${id%%,*}
  eval "DISPLAY=\${VOROBSL_DISPLAY_$id:?} WINEPREFIX=\${VOROBSL_WINEPREFIX_$id:?}"
  export DISPLAY WINEPREFIX
fi
# Without address randomisation, as every Wine start here (see
# cmake/mingw-w64-x86_64.cmake).
exec setarch -R wine "$@"
