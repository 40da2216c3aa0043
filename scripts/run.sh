#!/usr/bin/env bash
# Builds and starts the product. By default the Linux build (GTK and WebKitGTK) at the hosted
# address; with --windows, fendrel.exe under Wine. Without a display both run inside Xvfb (the
# Linux build with the openbox window manager, so that the window is framed and maximised).
#   scripts/run.sh [--windows | --demo]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# --demo: a local stand-in of the hosted sign-in page and the Linux build pointed at it.
if [ "${1:-}" = --demo ]; then
    exec scripts/demo.sh
fi
scripts/setup.sh

if [ "${1:-}" = --windows ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target fendrel
    exe="$root/build/windows/src/window/win32/fendrel.exe"
    if [ -n "${DISPLAY:-}" ]; then
        exec scripts/wine-run.sh "$exe"
    else
        exec xvfb-run -a -s "-screen 0 1920x1080x24" scripts/wine-run.sh "$exe"
    fi
fi

cmake --preset native >/dev/null
cmake --build --preset native --target fendrel
exe="$root/build/native/src/window/linux/fendrel"
if [ -n "${DISPLAY:-}" ]; then
    exec "$exe"
fi
# A window manager of its own inside the virtual display; it ends with the display.
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
    bash -c 'openbox >/dev/null 2>&1 & exec "$0"' "$exe"
