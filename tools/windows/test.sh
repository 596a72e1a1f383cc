#!/usr/bin/env bash
# The Windows half of the tests: cross-builds the Windows bundle and its test programs, prepares a
# Wine prefix, and tests the module under Wine against the Linux build of the same tree:
#     tools/windows/test.sh [linux build dir] [windows build dir]    (default: build build-windows)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
linux_build="$(realpath -m "${1:-build}")"
windows_build="$(realpath -m "${2:-build-windows}")"

tools/windows/build.sh "$windows_build"
tools/build.sh "$linux_build"

export WINEPREFIX="$windows_build/wine-prefix" WINEARCH=win64 WINEDEBUG=-all
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    # No Mono or Gecko: the tests need neither .NET nor a browser engine.
    WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot --init > "$windows_build/wine-prefix.log" 2>&1 \
        || { cat "$windows_build/wine-prefix.log"; exit 1; }
    /usr/lib/wine/wineserver -w
fi

status=0
tests/windows/windows-module-tests.sh "$windows_build" "$linux_build" || status=$?
/usr/lib/wine/wineserver -w
exit "$status"
