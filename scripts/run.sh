#!/usr/bin/env bash
# Builds the Windows executable and starts it under Wine (inside Xvfb when there is no display).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# --demo: a local stand-in of the hosted sign-in page and the Linux build pointed at it.
if [ "${1:-}" = --demo ]; then
    exec scripts/demo.sh
fi
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target fendrel
exe="$root/build/windows/src/window/win32/fendrel.exe"
if [ -n "${DISPLAY:-}" ]; then
    exec scripts/wine-run.sh "$exe"
else
    exec xvfb-run -a -s "-screen 0 1920x1080x24" scripts/wine-run.sh "$exe"
fi
