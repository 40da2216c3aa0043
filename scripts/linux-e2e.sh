#!/usr/bin/env bash
# Builds the Linux shell with its test-only hooks, the raw-engine program and the desktop helper,
# then runs the end-to-end test on a virtual screen with a window manager and prints the
# figures, then the hostile pages, the browser's keyboard shortcuts, the find bar and the context
# menu, a crashed page, an unreachable server (and the network coming back), a second start
# through a launcher, then the small screen with a panel.
#   scripts/linux-e2e.sh [e2e.py options, e.g. --idle-seconds 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# The native tree's test shell is the product's entry point built with the test hooks: no
# second build tree is needed.
cmake --preset native >/dev/null
cmake --build --preset native --target fendrel_test_shell raw_engine desktop_helper
exe=build/native/tests/smoke/fendrel_test_shell
helper=build/native/tests/linux/desktop_helper
tests/linux/on_xvfb.sh python3 tests/linux/e2e.py --exe "$exe" \
    --raw-engine build/native/benchmarks/raw_engine/raw_engine "$@"
tests/linux/on_xvfb.sh python3 tests/linux/hostile.py --exe "$exe" --helper "$helper"
tests/linux/on_xvfb.sh python3 tests/linux/keys.py --exe "$exe"
tests/linux/on_xvfb.sh python3 tests/linux/find.py --exe "$exe"
tests/linux/on_xvfb.sh python3 tests/linux/crash.py --exe "$exe"
tests/linux/on_xvfb.sh python3 tests/linux/unreachable.py --exe "$exe"
tests/linux/on_xvfb.sh python3 tests/linux/second_start.py --exe "$exe" --helper "$helper"
FENDREL_SCREEN=1366x768x24 tests/linux/on_xvfb.sh \
    python3 tests/linux/hostile.py --small-screen --exe "$exe" --helper "$helper"
