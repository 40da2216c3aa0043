#!/usr/bin/env bash
# Builds the Windows executable and starts it under Wine (inside Xvfb when there is no display).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target fendrel
exe="$root/build/windows/src/window/win32/fendrel.exe"
if [ -n "${DISPLAY:-}" ]; then
    exec scripts/wine-run.sh "$exe"
else
    exec xvfb-run -a -s "-screen 0 1920x1080x24" scripts/wine-run.sh "$exe"
fi
