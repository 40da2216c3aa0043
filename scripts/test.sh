#!/usr/bin/env bash
# Every test of the project: the native build, the Windows build under Wine, the shipping
# artefacts (installed under Wine and with apt, built twice for the same bytes), the page
# scripts in headless Chromium, the sanitizer runs (ASan+UBSan, TSan) and a short run of each
# fuzz target. Installs what is missing first; a second run rebuilds only what changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh

# Each step's heading says how long the run has taken so far, so a slow step shows in the log.
started=$SECONDS
step() { printf '\n== [%dm%02ds] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

step "format: every C++ file as clang-format 19 makes it"
scripts/check_format.sh

step "layers: no include runs upwards or in a circle"
scripts/check_layers.py src

step "native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native -j "$(nproc)"

step "Windows build and tests under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows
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

step "shipping artefacts: signatures; setup and MSI installed, upgraded, removed under Wine"
tests/packaging/run_windows.sh

step "shipping artefacts: built again elsewhere, without the compiler cache: the same bytes"
tests/packaging/reproducible.sh

step "benchmark of the URL parser and the request path (figures, not a pass/fail test)"
build/native/benchmarks/bridge_benchmark --benchmark_min_time=0.05

step "instructions of one small request and one URL parse, counted by callgrind (figures)"
scripts/callgrind.sh build/native

if [ -f tests/js/package.json ]; then
    step "page scripts in headless Chromium"
    (cd tests/js && FENDREL_BUILD_DIR="$root/build/native" node --test)
fi

step "Linux shell end to end under Xvfb and openbox; its figures beside the raw engine's"
# A 30-second idle window keeps the step short; the figure is scaled to a minute.
scripts/linux-e2e.sh --idle-seconds 30

step "the Debian package: lintian, installed with apt, started from its menu entry, purged"
tests/packaging/run_linux.sh

step "every native test under AddressSanitizer and UndefinedBehaviorSanitizer, leaks detected"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

step "the concurrency tests under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan

step "fuzz targets, a short run each"
scripts/fuzz.sh 30

step "done"
