#!/usr/bin/env bash
# Saves a PNG of a program's window on a virtual screen, once the window has appeared; without it,
# says so in one line, saves nothing and fails.
#   scripts/screenshot.sh [output.png] [fendrel.exe]   fendrel.exe under Wine (default: the
#                                                       Windows build's), in Wine's own desktop
#   scripts/screenshot.sh --linux [output.png]          the Linux window at the demo sign-in page
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ "${1:-}" = --linux ]; then
    exec scripts/demo.sh --screenshot "${2:-$root/build/screenshot-linux.png}"
fi
out=${1:-$root/build/screenshot.png}

if [ -z "${FENDREL_SCREENSHOT_DISPLAY:-}" ]; then
    scripts/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target fendrel window_probe
    exe=${2:-$(scripts/built.sh windows fendrel)}
    exec xvfb-run -a -s "-screen 0 1920x1080x24" env FENDREL_SCREENSHOT_DISPLAY=1 \
        FENDREL_PROBE="$(scripts/built.sh windows window_probe)" bash "${BASH_SOURCE[0]}" "$out" "$exe"
fi
exe=$2
work=$(mktemp -d)
# Without a window manager nothing draws window frames under Xvfb; Wine's own desktop window
# does, so the picture shows the caption as a user would see it.
"$root/scripts/wine-run.sh" explorer /desktop=fendrel,1920x1080 "$exe" >/dev/null 2>&1 &
desktop_pid=$!
trap 'kill "$desktop_pid" 2>/dev/null || true; wait "$desktop_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# The program's windows live inside Wine's desktop, out of the X server's sight: a probe started
# on the same desktop looks for the window from Windows' side. It starts once the desktop's own
# window is there (started at the same moment, it could get a desktop of its own); Wine starts it
# there and returns at once, so its answer is read from its output.
for _ in $(seq 1 600); do
    xwininfo -root -children 2>/dev/null | grep -q '"fendrel - Wine desktop"' && break
    kill -0 "$desktop_pid" 2>/dev/null || break
    sleep 0.1
done
"$root/scripts/wine-run.sh" explorer /desktop=fendrel,1920x1080 "$FENDREL_PROBE" --shown \
    >"$work/probe" 2>/dev/null
for _ in $(seq 1 2000); do
    grep -q -e '^shown:' -e '^FAILED' "$work/probe" && break
    kill -0 "$desktop_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^shown:' "$work/probe"; then
    echo "screenshot.sh: no window of $(basename "$exe") appeared: nothing saved" >&2
    exit 1
fi
# Shown is not yet painted: wait until the screen is more than a colour or two.
for _ in $(seq 1 300); do
    import -window root "png:$work/screen.png"
    [ "$(convert "$work/screen.png" -format '%k' info:)" -gt 2 ] && break
    sleep 0.1
done
if [ "$(convert "$work/screen.png" -format '%k' info:)" -le 2 ]; then
    echo "screenshot.sh: the window of $(basename "$exe") showed but never painted: nothing saved" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
cp "$work/screen.png" "$out"
echo "saved $out"
