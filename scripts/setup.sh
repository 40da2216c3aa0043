#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, and nothing when it is all there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    cmake ninja-build g++ pkg-config ccache   # native build
    googletest nlohmann-json3-dev libbenchmark-dev valgrind
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth x11-utils          # Windows tests under Wine, windows under Xvfb
    icoutils imagemagick python3              # icon resources: build and inspect; file checks
    clang-19 libclang-rt-19-dev               # fuzzing
    clang-format-19                           # the format check
    chromium nodejs npm                       # page scripts in a real engine
    nsis wixl msitools osslsigncode openssl python3-olefile   # Windows setup, MSI (and reading it back), signatures
    libgtk-3-dev libwebkit2gtk-4.1-dev        # the Linux build
    bubblewrap xdg-dbus-proxy                 # the engine's sandbox for web processes
    openbox xdotool wmctrl dbus openssl       # its tests: window manager, window checks, certificates
    xsettingsd                                # the desktop's theme without a portal, in its tests
    iproute2                                  # a network that goes away and comes back, in its tests
    sway                                      # its tests on a headless Wayland desktop (swaymsg)
    grim                                      # and pictures of that desktop's screen
    dpkg-dev lintian desktop-file-utils appstream procps   # the Debian package: dependencies, its checks
)

missing=()
for p in "${packages[@]}"; do
    # The machine may bring its own node and npm: do not replace them.
    if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
    if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# npm packages of the browser tests; never a browser download (Debian's chromium is used).
if [ -f "$root/tests/js/package.json" ]; then
    if [ ! -d "$root/tests/js/node_modules" ] ||
       [ "$root/tests/js/package-lock.json" -nt "$root/tests/js/node_modules/.package-lock.json" ]; then
        (cd "$root/tests/js" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    fi
fi
