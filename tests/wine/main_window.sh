#!/usr/bin/env bash
# Starts fendrel.exe under Wine, lets window_probe inspect and close its main window, and checks
# that the process then ends with exit code 0.
#   main_window.sh <fendrel.exe> <window_probe.exe> <DPI> [<screen, e.g. 2880x1800>]
# At 96 DPI the project's Wine prefix is used; at any other DPI a private copy of it with that
# DPI, so that no other test sees the change. With a screen size the test runs on an X server of
# its own with that screen (a window 1.5 times as large needs a larger screen).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
exe=$1
probe=$2
dpi=$3
screen=${4:-}

if [ -n "$screen" ] && [ "${FENDREL_TEST_SCREEN:-}" != "$screen" ]; then
    exec env FENDREL_TEST_SCREEN="$screen" xvfb-run -a -s "-screen 0 ${screen}x24" \
        bash "${BASH_SOURCE[0]}" "$@"
fi
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "${BASH_SOURCE[0]}" "$@"
fi

shared_prefix=${WINEPREFIX:-$root/build/wine-prefix}
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" WINEDEBUG=-all
if [ "$dpi" != 96 ]; then
    # Make sure the shared prefix exists, then copy it: files hard-linked (Wine does not change
    # them in place), the registry copied for real.
    "$root/scripts/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
    private="$(dirname "$exe")/wine-prefix-dpi$dpi"
    exec 9>"$private.lock"
    flock 9
    if [ ! -f "$private/.dpi-$dpi" ]; then
        rm -rf "$private"
        cp -al "$shared_prefix" "$private"
        for reg in system.reg user.reg userdef.reg; do
            rm -f "$private/$reg"
            cp "$shared_prefix/$reg" "$private/$reg"
        done
        export WINEPREFIX=$private
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
        wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
            /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
        wineserver -w
        touch "$private/.dpi-$dpi"
    fi
    export WINEPREFIX=$private
else
    export WINEPREFIX=$shared_prefix
fi

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

"$root/scripts/wine-run.sh" "$exe" >"$log/out" 2>"$log/err" &
shell_pid=$!

probe_status=0
timeout 120 "$root/scripts/wine-run.sh" "$probe" "$dpi" || probe_status=$?

shell_status=0
if ! timeout 60 tail --pid="$shell_pid" -f /dev/null; then
    echo "fendrel.exe did not end after its window was closed"
    kill "$shell_pid" 2>/dev/null || true
    shell_status=124
fi
if [ "$shell_status" = 0 ]; then
    wait "$shell_pid" || shell_status=$?
fi
echo "fendrel.exe exit code: $shell_status"
if [ -s "$log/err" ]; then
    echo "fendrel.exe standard error:"
    cat "$log/err"
fi
if [ "$dpi" != 96 ]; then
    wineserver -w  # the private prefix's server ends once its programs have
fi
[ "$probe_status" = 0 ] && [ "$shell_status" = 0 ]
