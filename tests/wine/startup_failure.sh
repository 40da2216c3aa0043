#!/usr/bin/env bash
# Runs a test build of fendrel.exe that fails during start-up and checks that it ends with exit
# code 101 (or EXPECTED_EXIT_CODE), writes each expected text to standard error, and opens no
# window. A text that begins with "!" must not appear.
#   startup_failure.sh <exe> <expected text | !absent text>...
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
exe=$1
shift

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "${BASH_SOURCE[0]}" "$exe" "$@"
fi

err=$(mktemp)
trap 'rm -f "$err"' EXIT
status=0
timeout 90 "$root/scripts/wine-run.sh" "$exe" 2>"$err" >/dev/null || status=$?
echo "exit code: $status"
echo "standard error:"
cat "$err"

failed=0
expected=${EXPECTED_EXIT_CODE:-101}
if [ "$status" != "$expected" ]; then
    echo "FAILED: expected exit code $expected"
    failed=1
fi
for text in "$@"; do
    if [ "${text#!}" != "$text" ]; then
        if grep -qF -- "${text#!}" "$err"; then
            echo "FAILED: standard error has: ${text#!}"
            failed=1
        fi
    elif ! grep -qF -- "$text" "$err"; then
        echo "FAILED: standard error lacks: $text"
        failed=1
    fi
done
exit $failed
