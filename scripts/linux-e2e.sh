#!/usr/bin/env bash
# Builds the Linux shell with its test-only hooks and the raw-engine program, then runs the
# end-to-end test on a virtual screen with a window manager and prints the figures.
#   scripts/linux-e2e.sh [e2e.py options, e.g. --idle-seconds 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# The native tree's test shell is the product's entry point built with the test hooks: no
# second build tree is needed.
cmake --preset native >/dev/null
cmake --build --preset native --target fendrel_test_shell raw_engine
exe=build/native/tests/smoke/fendrel_test_shell
exec tests/linux/on_xvfb.sh python3 tests/linux/e2e.py --exe "$exe" \
    --raw-engine build/native/benchmarks/raw_engine/raw_engine "$@"
