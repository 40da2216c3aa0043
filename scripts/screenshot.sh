#!/usr/bin/env bash
# Starts fendrel.exe under Wine inside Xvfb, waits for it to show its main window and saves a PNG
# of the screen, then ends the program it started.
#   scripts/screenshot.sh [output.png] [fendrel.exe]
#   scripts/screenshot.sh --linux [output.png]   the Linux window showing the demo sign-in page
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${1:-}" = --linux ]; then
    exec "$root/scripts/demo.sh" --screenshot "${2:-$root/build/screenshot-linux.png}"
fi
out=${1:-$root/build/screenshot.png}
exe=${2:-$root/build/windows/src/window/win32/fendrel.exe}

if [ -z "${FENDREL_SCREENSHOT_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" \
        env FENDREL_SCREENSHOT_DISPLAY=1 bash "${BASH_SOURCE[0]}" "$out" "$exe"
fi

# Without a window manager nothing draws window frames under Xvfb; Wine's own desktop window
# does, so the picture shows the caption as a user would see it.
"$root/scripts/wine-run.sh" explorer /desktop=fendrel,1920x1080 "$exe" >/dev/null 2>&1 &
desktop_pid=$!
trap 'kill "$desktop_pid" 2>/dev/null || true; wait "$desktop_pid" 2>/dev/null || true' EXIT

# The program's windows live inside Wine's desktop, out of the X server's sight: give it time
# to start and paint.
for _ in $(seq 1 "${FENDREL_SCREENSHOT_WAIT:-15}"); do
    if ! kill -0 "$desktop_pid" 2>/dev/null; then
        echo "fendrel.exe ended before the screenshot" >&2
        exit 1
    fi
    sleep 1
done
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "saved $out"
