#!/usr/bin/env bash
# Runs a command alone: on an X screen and a Wine server of its own, with a private copy of the
# project's prefix, so that a test may change the screen's size or the prefix's DPI without any
# other test seeing it, and sees no other test's windows.
#   alone.sh NAME [--dpi DPI] [--screen WxH] COMMAND [ARGUMENT...]
# NAME names the private prefix (one test at a time); DPI is the screen's DPI in that prefix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
name=$1
shift
dpi="" screen=1920x1080
while [ $# -gt 0 ]; do
    case $1 in
        --dpi) dpi=$2; shift 2 ;;
        --screen) screen=$2; shift 2 ;;
        *) break ;;
    esac
done

if [ -z "${FENDREL_ALONE:-}" ]; then
    # The shared prefix is made (and its server run) on the caller's screen, before the copy.
    "$root/scripts/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
    exec env FENDREL_ALONE=1 xvfb-run -a -s "-screen 0 ${screen}x24" \
        bash "${BASH_SOURCE[0]}" "$name" ${dpi:+--dpi "$dpi"} --screen "$screen" "$@"
fi

shared=${WINEPREFIX:-$root/build/wine-prefix}
private="$shared-$name"
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" WINEDEBUG=-all
exec 9>"$private.lock"
flock 9
if [ ! -f "$private/.made" ]; then
    # Files hard-linked (Wine does not change them in place), the registry copied for real.
    rm -rf "$private"
    cp -al "$shared" "$private"
    for reg in system.reg user.reg userdef.reg; do
        rm -f "$private/$reg"
        cp "$shared/$reg" "$private/$reg"
    done
    if [ -n "$dpi" ]; then
        WINEPREFIX=$private wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
            /t REG_DWORD /d "$dpi" /f >/dev/null
        WINEPREFIX=$private wine reg add \
            'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
            /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
        WINEPREFIX=$private wineserver -w
    fi
    touch "$private/.made"
fi
export WINEPREFIX=$private
# Its server and Wine's own services are started first, their output detached: a service started
# by a test's program would write its own troubles into that program's standard error, and end
# with the server whenever the programs between two runs leave it idle.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
"$root/scripts/wine-run.sh" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
status=0
"$@" || status=$?
# Only this private prefix's server and programs; the next test of this name may then copy.
wineserver -k 2>/dev/null || true
wineserver -w
exit "$status"
