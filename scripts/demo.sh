#!/usr/bin/env bash
# The shell pointed at a local stand-in of the hosted application's sign-in page, so that the
# whole shell can be seen working without the maker's server. It is the native tree's test shell:
# the product's entry point built with the test hooks, which read the start address.
#   scripts/demo.sh                    shows it (inside Xvfb when there is no display)
#   scripts/demo.sh --screenshot PNG   saves a picture of it, taken on a virtual screen
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target fendrel_test_shell
exe=$(scripts/built.sh native fendrel_test_shell)
if [ "${1:-}" = --screenshot ]; then
    exec tests/linux/on_xvfb.sh python3 tests/linux/demo.py screenshot --exe "$exe" \
        --out "${2:-$root/build/screenshot-linux.png}"
fi
if [ -n "${DISPLAY:-}" ]; then
    exec python3 tests/linux/demo.py run --exe "$exe"
fi
exec tests/linux/on_xvfb.sh python3 tests/linux/demo.py run --exe "$exe"
