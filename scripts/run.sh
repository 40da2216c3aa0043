#!/usr/bin/env bash
# Builds and starts the product, where the build put it (scripts/built.sh). Without a display each
# runs on a virtual screen (Xvfb; the Linux program with a window manager, so that its window is
# framed and maximised).
#   scripts/run.sh                               the Linux program (GTK, WebKitGTK) at the hosted address
#   scripts/run.sh --windows                     fendrel.exe under Wine (no WebView2 runtime: its dialog)
#   scripts/run.sh --windows --standin-runtime   fendrel.exe with the tests' stand-in runtime
#   scripts/run.sh --demo                        the Linux program at a local stand-in sign-in page
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
usage="usage: scripts/run.sh [--windows [--standin-runtime] | --demo]"
case "${*}" in
    "" | --windows | "--windows --standin-runtime") ;;
    --demo) exec scripts/demo.sh ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
scripts/setup.sh

if [ "${1:-}" = --windows ]; then
    targets=(fendrel)
    [ "${2:-}" = --standin-runtime ] && targets+=(webview2_standin)
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target "${targets[@]}"
    exe=$(scripts/built.sh windows fendrel)
    if [ "${2:-}" = --standin-runtime ]; then
        # The loader's documented override: a runtime folder, as a Windows path.
        runtime=$(scripts/built.sh windows webview2_standin_runtime)
        export WEBVIEW2_BROWSER_EXECUTABLE_FOLDER="Z:${runtime//\//\\}"
    fi
    # Wine draws its windows itself: no window manager is needed.
    if [ -n "${DISPLAY:-}" ]; then
        exec scripts/wine-run.sh "$exe"
    fi
    exec xvfb-run -a -s "-screen 0 1920x1080x24" scripts/wine-run.sh "$exe"
fi

cmake --preset native >/dev/null
cmake --build --preset native --target fendrel
exe=$(scripts/built.sh native fendrel)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi
exec tests/linux/on_xvfb.sh "$exe"
