#!/usr/bin/env bash
# The shell pointed at a local stand-in of the hosted application's sign-in page, so that the
# whole shell can be seen working without the maker's server. Builds the test-hooks build first.
#   scripts/demo.sh                    shows it (inside Xvfb when there is no display)
#   scripts/demo.sh --screenshot PNG   saves a picture of it, taken on a virtual screen
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset linux-e2e >/dev/null
cmake --build --preset linux-e2e --target fendrel
# The newest one: a tree built before the sources moved may still hold an old copy elsewhere.
exe=$(find build/linux-e2e/src -name fendrel -type f -perm -u+x -printf '%T@ %p\n' |
      sort -n | tail -n 1 | cut -d' ' -f2-)
[ -n "$exe" ] || { echo "no fendrel executable in build/linux-e2e" >&2; exit 1; }
if [ "${1:-}" = --screenshot ]; then
    exec tests/linux/on_xvfb.sh python3 tests/linux/demo.py screenshot --exe "$exe" \
        --out "${2:-$root/build/screenshot-linux.png}"
fi
if [ -n "${DISPLAY:-}" ]; then
    exec python3 tests/linux/demo.py run --exe "$exe"
fi
exec tests/linux/on_xvfb.sh python3 tests/linux/demo.py run --exe "$exe"
