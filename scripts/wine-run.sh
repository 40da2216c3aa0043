#!/usr/bin/env bash
# Runs a Windows program under Wine with the settings every run here needs: a prefix of the
# project's own, no .NET/HTML-engine installer prompts (they would wait for a click forever),
# and quiet output. Used as CMake's cross-compiling emulator and by the run script.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wine-prefix}
# No installer prompts for .NET or the HTML engine (they would wait for a click forever), and
# no debugger on a crash (it would wait for one too): a crash is a failed run.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winedbg.exe=d"}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Parallel test runs may all find a fresh prefix: only one initialises it.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    flock -u 9
fi
exec wine "$@"
