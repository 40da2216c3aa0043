#!/usr/bin/env bash
# Runs a command on a headless Wayland desktop (sway, software rendering, no Xwayland), so that a
# GTK program there talks Wayland and nothing else. FENDREL_OUTPUT sets the output's size in
# device pixels (default 1920x1080), FENDREL_OUTPUT_SCALE its scale factor (default 1). The
# command gets WAYLAND_DISPLAY and SWAYSOCK (for swaymsg), and no DISPLAY, and a keyboard on the
# desktop and a pointer, so that keys and clicks sent with wayland_input.py reach windows.
#   tests/linux/on_wayland.sh COMMAND [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runtime=$(mktemp -d)
chmod 700 "$runtime"
# sway will not run as root: there it runs as nobody, owning its runtime folder. Programs
# started as root can still reach its sockets.
as_compositor=()
if [ "$(id -u)" -eq 0 ]; then
    as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown nobody:nogroup "$runtime"
fi
log="$runtime/compositor.log"
compositor=
keyboard=
cleanup() {
    if [ -n "$keyboard" ]; then
        kill "$keyboard" 2>/dev/null || true
        wait "$keyboard" 2>/dev/null || true
    fi
    if [ -n "$compositor" ]; then
        kill "$compositor" 2>/dev/null || true
        wait "$compositor" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

cat >"$runtime/sway.conf" <<EOF
xwayland disable
output HEADLESS-1 mode ${FENDREL_OUTPUT:-1920x1080} scale ${FENDREL_OUTPUT_SCALE:-1} position 0 0
# A frame drawn by the compositor, as most desktops give; its title shows the window's.
default_border normal
EOF

# Nothing may reach an X server: a program that cannot talk Wayland fails instead.
unset DISPLAY
export XDG_RUNTIME_DIR=$runtime
# No GPU: wlroots renders in software; no input devices on a headless desktop.
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${as_compositor[@]}" sway --config "$runtime/sway.conf" >"$log" 2>&1 &
compositor=$!

# Both of its sockets, bounded: sway names them itself in the private folder.
for _ in $(seq 1 300); do
    socket=$(find "$runtime" -maxdepth 1 -name 'wayland-*' -type s -print -quit)
    ipc=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -type s -print -quit)
    if [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_version >/dev/null 2>&1
    then
        break
    fi
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.1
done
if [ -z "${socket:-}" ] || [ -z "${ipc:-}" ] || ! SWAYSOCK=$ipc swaymsg -t get_version >/dev/null 2>&1
then
    echo "sway did not start:" >&2
    cat "$log" >&2
    exit 1
fi
export WAYLAND_DISPLAY=${socket##*/} SWAYSOCK=$ipc

# A headless desktop has no keyboard or mouse, and a keyboard that came and went with each press
# would give a window the seat's keyboard only after that press had gone by: one virtual keyboard
# and pointer stay on the seat for the whole session (they end with the compositor).
python3 "$here/wayland_input.py" hold &
keyboard=$!
has_input() {
    local inputs
    inputs=$(swaymsg -t get_inputs --raw)
    [[ $inputs == *'"type": "keyboard"'* && $inputs == *'"type": "pointer"'* ]]
}
for _ in $(seq 1 300); do
    has_input && break
    kill -0 "$keyboard" 2>/dev/null || break
    sleep 0.1
done
if ! has_input; then
    echo "no keyboard and pointer on the Wayland desktop" >&2
    exit 1
fi
# No accessibility bus on a test desktop: GTK would look for one.
export NO_AT_BRIDGE=1
"$@"
