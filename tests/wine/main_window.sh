#!/usr/bin/env bash
# Starts fendrel.exe under Wine, lets window_probe inspect and close its main window, and checks
# that the process then ends with exit code 0.
#   main_window.sh <fendrel.exe> <window_probe.exe> <DPI> [<screen, e.g. 2880x1800>]
# At 96 DPI on the caller's screen it uses the project's prefix; at another DPI or on a screen of
# its own (a window 1.5 times as large needs a larger one) it runs alone (alone.sh): on an X
# screen and a Wine server of its own, whose prefix has that DPI.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
exe=$1
probe=$2
dpi=$3
screen=${4:-}

if [ -z "${DISPLAY:-}" ] && [ -z "$screen" ] && [ "$dpi" = 96 ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "${BASH_SOURCE[0]}" "$@"
fi
if [ -z "${FENDREL_ALONE:-}" ] && { [ -n "$screen" ] || [ "$dpi" != 96 ]; }; then
    dpi_option=()
    [ "$dpi" = 96 ] || dpi_option=(--dpi "$dpi")
    exec bash "$root/tests/wine/alone.sh" "main-window-$dpi" "${dpi_option[@]}" \
        --screen "${screen:-1920x1080}" bash "${BASH_SOURCE[0]}" "$@"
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
[ "$probe_status" = 0 ] && [ "$shell_status" = 0 ]
