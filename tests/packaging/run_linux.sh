#!/usr/bin/env bash
# Proves the Debian package: builds it with the release preset, then (linux_package_test.py)
# checks it with lintian, desktop-file-validate and appstreamcli, installs it with apt, starts the program by
# its menu entry's command on a virtual screen with a window manager, closes its window and
# purges the package. Installs into this machine: run it as root (CI does) or with sudo.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/linux-release"
cd "$root"

cmake --preset linux-release >/dev/null
cmake --build --preset linux-release

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
export VERSION="$version"
export DEB="$build/packages/fendrel-desktop_${version}_$(dpkg --print-architecture).deb"
export EXE=$(scripts/built.sh linux-release fendrel)
export WORK_DIR="$build/packaging-test"
rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR"
tests/linux/on_xvfb.sh dbus-run-session -- /usr/bin/python3 tests/packaging/linux_package_test.py
rm -rf "$WORK_DIR"
