#!/usr/bin/env bash
# Every test of the project: the native build, the Windows build under Wine, the shipping
# artefacts (installed under Wine and with apt, built twice for the same bytes), the page
# scripts in headless Chromium, the sanitizer runs (ASan+UBSan, TSan) and a short run of each
# fuzz target. Installs what is missing first; a second run rebuilds only what changed.
#
# Many steps mostly wait (Wine, installers, windows on a virtual screen), so the sanitizer and
# fuzzing trees are built meanwhile, at a lower priority, and their tests and the fuzz runs follow
# them there: on two cores the background is done well before the foreground. One clang tree with
# AddressSanitizer and UndefinedBehaviorSanitizer serves both the fuzz targets and the sanitizer
# run of every portable test: a second sanitizer tree cost a whole build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh

# Each step's heading says how long the run has taken so far, and the end lists what each step
# took, so a slow step shows in the log.
started=$SECONDS
step_started=$SECONDS
step_name=""
step_times=()
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
step() {
    [ -z "$step_name" ] || step_times+=("$(minutes $((SECONDS - step_started)))  $step_name")
    step_started=$SECONDS
    step_name=$1
    printf '\n== [%s] %s\n' "$(minutes $((SECONDS - started)))" "$*"
}

step "format: every C++ file as clang-format 19 makes it"
scripts/check_format.sh

step "layers: no include runs upwards or in a circle"
scripts/check_layers.py src

step "native build"
cmake --preset native >/dev/null
cmake --build --preset native

step "Windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows

# The sanitizer and fuzzing trees, built and run while the steps below wait on other programs;
# their log is shown when they are done, or at once if they fail.
background_log="$root/build/background.log"
mkdir -p "$root/build"
(
    set -euo pipefail
    building() { printf '\n== [%dm%02ds, in the background] %s\n' \
        $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }
    building "AddressSanitizer and UndefinedBehaviorSanitizer build (clang): every test and the fuzz targets"
    cmake --preset fuzz >/dev/null
    nice -n 10 cmake --build --preset fuzz
    building "ThreadSanitizer build"
    cmake --preset tsan >/dev/null
    nice -n 10 cmake --build --preset tsan
    building "every native test under AddressSanitizer and UndefinedBehaviorSanitizer, leaks detected"
    nice -n 10 ctest --preset fuzz -j "$(nproc)"
    building "the concurrency tests under ThreadSanitizer"
    nice -n 10 ctest --preset tsan
    building "fuzz targets, a short run each, two at a time"
    FENDREL_FUZZ_JOBS=2 nice -n 10 scripts/fuzz.sh 30
    building "done"
) >"$background_log" 2>&1 &
background=$!
# A failing step ends the background builds too, compilers and all.
stop_tree() {
    local child
    for child in $(pgrep -P "$1"); do stop_tree "$child"; done
    kill "$1" 2>/dev/null || true
}
trap 'stop_tree "$background"' EXIT

step "native tests"
ctest --preset native -j "$(nproc)"

step "the README's Linux commands: scripts/run.sh, fendrel --version and --help, --demo, scripts/screenshot.sh --linux"
tests/linux/on_xvfb.sh python3 tests/front_door/front_door_test.py linux

step "Windows tests under Wine"
export WINEPREFIX="$root/build/wine-prefix"
# Everything that touches the prefix runs on the X server: Wine's desktop process takes its
# screen from the first program that starts it, and one started without a display gets a
# 1024 x 768 screen that stays for every later program of the same server.
wineserver -k 2>/dev/null || true
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    set -euo pipefail
    scripts/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true   # create the prefix once
    # One Wine server for the whole run, started here with its output detached: a server
    # started by a test would hold that test output pipe open and keep ctest waiting for it.
    wineserver -p60 </dev/null >/dev/null 2>&1 || true
    scripts/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true   # its desktop, on this screen
    ctest --preset windows -j 2'
wineserver -k 2>/dev/null || true

step "the README's Windows commands: scripts/run.sh --windows, with --standin-runtime, scripts/screenshot.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" python3 tests/front_door/front_door_test.py windows
wineserver -k 2>/dev/null || true

step "shipping artefacts: signatures; setup and MSI installed, upgraded, removed under Wine"
tests/packaging/run_windows.sh

step "Windows artefacts: built again elsewhere, without the compiler cache: the same bytes"
tests/packaging/reproducible.sh windows

step "benchmark of the URL parser and the request path (figures, not a pass/fail test)"
echo "(the background builds may be running: times are figures from a loaded machine)"
build/native/benchmarks/bridge_benchmark --benchmark_min_time=0.05

step "instructions of one small request and one URL parse, counted by callgrind (figures)"
scripts/callgrind.sh build/native

if [ -f tests/js/package.json ]; then
    step "page scripts in headless Chromium"
    (cd tests/js && FENDREL_BUILD_DIR="$root/build/native" node --test)
fi

step "Linux shell end to end under Xvfb and openbox, then hostile pages; figures beside the raw engine's"
# A 30-second idle window keeps the step short; the figure is scaled to a minute.
scripts/linux-e2e.sh --idle-seconds 30

step "benchmark: Linux start-up beside the raw engine, five starts each, fresh and warm (figures)"
tests/linux/on_xvfb.sh python3 benchmarks/linux_startup.py \
    --exe "$(scripts/built.sh native fendrel_test_shell)" \
    --raw-engine "$(scripts/built.sh native raw_engine)"

step "the Debian package: lintian, installed with apt, started from its menu entry, purged"
tests/packaging/run_linux.sh

step "Linux program and package: built again elsewhere, without the compiler cache: the same bytes"
tests/packaging/reproducible.sh linux

step "waiting for the sanitizer and fuzzing runs in the background"
if ! wait "$background"; then
    cat "$background_log"
    echo "a background build or run failed" >&2
    exit 1
fi
trap - EXIT
# Their test runners' closing lines, with the fuzz targets' results.
grep -E '^== |tests passed|tests failed|Total Test time| ok  | FAILED ' "$background_log" || true

step "done"
printf '%s\n' "what each step took:" "${step_times[@]}"
