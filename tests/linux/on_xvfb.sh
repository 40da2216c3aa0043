#!/usr/bin/env bash
# Runs a command on a virtual X screen with a window manager, so that maximising, restoring and
# the minimum size of windows are real. FENDREL_SCREEN sets the screen (default 1920x1080x24).
#   tests/linux/on_xvfb.sh COMMAND [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${FENDREL_ON_XVFB:-}" ]; then
    exec xvfb-run -a -s "-screen 0 ${FENDREL_SCREEN:-1920x1080x24} -dpi 96" \
        env FENDREL_ON_XVFB=1 bash "${BASH_SOURCE[0]}" "$@"
fi
# No accessibility bus on a test screen: GTK would look for one.
export NO_AT_BRIDGE=1
wm_log=$(mktemp)
wm=
trap 'kill $wm 2>/dev/null || true; wait $wm 2>/dev/null || true; rm -f "$wm_log"' EXIT
# On a busy machine the window manager may take a while, or give up on the new screen: start
# it again whenever it is gone, for up to a minute.
for _ in $(seq 1 600); do
    wmctrl -m >/dev/null 2>&1 && break
    if [ -z "$wm" ] || ! kill -0 "$wm" 2>/dev/null; then
        openbox --sm-disable --config-file "$here/openbox-rc.xml" >>"$wm_log" 2>&1 &
        wm=$!
    fi
    sleep 0.1
done
if ! wmctrl -m >/dev/null 2>&1; then
    echo "openbox did not start on $DISPLAY:" >&2
    cat "$wm_log" >&2
    exit 1
fi
"$@"
