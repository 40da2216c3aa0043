#!/usr/bin/env bash
# Builds the Linux shell with its test-only hooks, the raw-engine program and the desktop helper,
# then runs the end-to-end test on a virtual screen with a window manager and prints the
# figures, then the hostile pages, the browser's keyboard shortcuts, the find bar and the context
# menu, a crashed page, an unreachable server (and the network coming back), a second start
# through a launcher, the small screen with a panel, then one start each on X11 at a scale of 2
# and on a Wayland desktop at scales 1 and 2, and the shortcuts, the find bar and the menu, the
# crashed page and the unreachable server again on the Wayland desktop.
#   scripts/linux-e2e.sh [e2e.py options, e.g. --idle-seconds 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# The native tree's test shell is the product's entry point built with the test hooks: no
# second build tree is needed.
cmake --preset native >/dev/null
cmake --build --preset native --target fendrel_test_shell raw_engine desktop_helper
exe=$(scripts/built.sh native fendrel_test_shell)
helper=$(scripts/built.sh native desktop_helper)
raw_engine=$(scripts/built.sh native raw_engine)
tests/linux/on_xvfb.sh python3 tests/linux/e2e.py --exe "$exe" --scale 1 \
    --raw-engine "$raw_engine" "$@"
tests/linux/on_xvfb.sh python3 tests/linux/hostile.py --exe "$exe" --helper "$helper"
tests/linux/on_xvfb.sh python3 tests/linux/keys.py --exe "$exe"
tests/linux/on_xvfb.sh python3 tests/linux/find.py --exe "$exe"
tests/linux/on_xvfb.sh python3 tests/linux/crash.py --exe "$exe"
tests/linux/on_xvfb.sh python3 tests/linux/unreachable.py --exe "$exe"
tests/linux/on_xvfb.sh python3 tests/linux/second_start.py --exe "$exe" --helper "$helper"
FENDREL_SCREEN=1366x768x24 tests/linux/on_xvfb.sh \
    python3 tests/linux/hostile.py --small-screen --exe "$exe" --helper "$helper"
# The page and the window at other scales and on Wayland, on screens big enough for the restored
# size: sizes in logical pixels stay, the page renders at the scale.
FENDREL_SCREEN=3840x2160x24 GDK_SCALE=2 tests/linux/on_xvfb.sh \
    python3 tests/linux/e2e.py --exe "$exe" --scale 2 --one-start
tests/linux/on_wayland.sh python3 tests/linux/e2e.py --exe "$exe" --windowing wayland --scale 1 \
    --one-start
FENDREL_OUTPUT=3840x2160 FENDREL_OUTPUT_SCALE=2 tests/linux/on_wayland.sh \
    python3 tests/linux/e2e.py --exe "$exe" --windowing wayland --scale 2 --one-start
# Keys, clicks and the screen on Wayland come from the desktop's own virtual keyboard and pointer
# and its compositor, not from X: the same tests again there.
for test in keys find crash unreachable; do
    tests/linux/on_wayland.sh python3 "tests/linux/$test.py" --exe "$exe"
done
