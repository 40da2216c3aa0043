#!/usr/bin/env bash
# Counts, with callgrind, the instructions of one small refused request on each carrier and of
# one parse of a typical web address (the mean over the benchmark's set), and prints them.
#
#   scripts/callgrind.sh [BUILD_DIR]    (default build/native; needs its request_instructions)
#
# Instruction counts do not depend on the machine's load, so they compare runs that timings
# cannot.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/native}
program=$build/benchmarks/request_instructions
[ -x "$program" ] || { echo "callgrind.sh: $program is not built" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 1; }
addresses=$("$program")  # it prints how many typical addresses it parses

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The instructions collected inside one named function (and what it calls).
count() {
    valgrind --tool=callgrind --toggle-collect="$1" --callgrind-out-file="$out/$1" \
        "$program" >/dev/null 2>"$out/$1.log" || { cat "$out/$1.log" >&2; exit 1; }
    sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/$1"
}

scheme=$(count fendrel_scheme_small_request)
message=$(count fendrel_message_small_request)
parse=$(count fendrel_parse_typical_addresses)
echo "instructions per small request, request scheme carrier: $scheme"
echo "instructions per small request, page message carrier:   $message"
echo "instructions per typical address parse:                 $((parse / addresses))"
