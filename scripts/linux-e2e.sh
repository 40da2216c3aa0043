#!/usr/bin/env bash
# Builds the Linux shell with its test-only hooks and the raw-engine program, then runs the
# end-to-end test on a virtual screen with a window manager and prints the figures.
#   scripts/linux-e2e.sh [e2e.py options, e.g. --idle-seconds 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake --preset linux-e2e >/dev/null
if ! cmake --build build/linux-e2e --target help | grep -q '^fendrel:'; then
    echo "SKIPPED: this tree builds no Linux fendrel executable yet" >&2
    exit 0
fi
cmake --build --preset linux-e2e
# The newest one: a tree built before the sources moved may still hold an old copy elsewhere.
exe=$(find build/linux-e2e/src -name fendrel -type f -perm -u+x -printf '%T@ %p\n' |
      sort -n | tail -n 1 | cut -d' ' -f2-)
[ -n "$exe" ] || { echo "no fendrel executable in build/linux-e2e" >&2; exit 1; }
exec tests/linux/on_xvfb.sh python3 tests/linux/e2e.py --exe "$exe" \
    --raw-engine build/linux-e2e/benchmarks/raw_engine/raw_engine "$@"
