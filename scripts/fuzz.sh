#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each for as long as asked.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS is the time per target (default 60); TARGET names one of the targets below, with or
# without its "_fuzzer" suffix (default: all of them, one after the other). What a target learns
# is kept in <build>/fuzz/corpus/<target> and used again by the next run; a crash or a broken
# invariant leaves its input in <build>/fuzz/artifacts/<target>/ and makes the script fail. Such
# inputs, once fixed, go to fuzz/regressions/<target>/, which every run reads too.
#
# Environment: FENDREL_FUZZ_BUILD_DIR (default build/fuzz), FENDREL_FUZZ_JOBS (targets run at
# once, default 1: fuzzing takes a whole core each), FENDREL_FUZZ_ARGS (more libFuzzer options).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

all_targets=(scheme_request page_message url media_type window_config url_pattern)
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [SECONDS] [TARGET...]   targets: ${all_targets[*]}" >&2
    exit 2
fi
shift || true
targets=()
for wanted in "$@"; do
    wanted=${wanted%_fuzzer}
    if [[ " ${all_targets[*]} " != *" $wanted "* ]]; then
        echo "unknown fuzz target '$wanted'; targets: ${all_targets[*]}" >&2
        exit 2
    fi
    targets+=("$wanted")
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

build=${FENDREL_FUZZ_BUILD_DIR:-build/fuzz}
jobs=${FENDREL_FUZZ_JOBS:-1}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fendrel_fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# One target: its own corpus folder first (new finds go there), then the seeds (read only).
run_target() {
    local name=$1 dir="$build/fuzz"
    local corpus="$dir/corpus/$name" artifacts="$dir/artifacts/$name/" log="$dir/logs/$name.log"
    mkdir -p "$corpus" "$artifacts" "$dir/logs"
    # Inputs that once broke a target stay in fuzz/regressions/<target>/ and are run every time.
    local regressions=()
    [ -d "$root/fuzz/regressions/$name" ] && regressions=("$root/fuzz/regressions/$name")
    # shellcheck disable=SC2086
    if "$dir/${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts" ${FENDREL_FUZZ_ARGS:-} "$corpus" "$dir/seeds/$name" \
        "${regressions[@]}" >"$log" 2>&1; then
        printf '%-16s ok      %s\n' "$name" "$(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" || echo '?')"
    else
        printf '%-16s FAILED  see %s\n' "$name" "$log"
        grep -m3 -E 'ERROR|invariant broken|SUMMARY' "$log" | sed 's/^/    /' || true
        return 1
    fi
}

failed=0
running=0
for name in "${targets[@]}"; do
    run_target "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
