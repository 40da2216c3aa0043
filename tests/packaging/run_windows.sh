#!/usr/bin/env bash
# Proves the Windows artefacts: builds them with the release preset, signs a second set with a
# throwaway certificate, makes an older version to upgrade from, then checks the signatures
# and installs, upgrades and removes the setup and the MSI under Wine (fresh prefixes, on a
# virtual X server). The reproducibility check is reproducible.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here="$root/tests/packaging"
build="$root/build/windows-release"
cd "$root"

cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
# Test programs: the dialog reader and the stand-in runtime, from the Windows test build (built
# already when the whole test command runs); the release tree makes only what ships.
tests_build="$root/build/windows"
cmake --preset windows >/dev/null
cmake --build --preset windows --target dialog_probe webview2_standin

work="$build/packaging-test"
rm -rf "$work"
mkdir -p "$work"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
old_version=0.9.0
exe="$build/packages/fendrel.exe"

# The program as shipped fits in 1 MiB.
size=$(stat -c %s "$exe")
echo "shipped fendrel.exe: $size bytes ($((size * 100 / 1048576))% of 1 MiB)"
[ "$size" -le 1048576 ] || { echo "FAIL: fendrel.exe is larger than 1 MiB"; exit 1; }

# A throwaway certificate whose password lives only in this process's environment.
FENDREL_SIGN_PASSWORD=$(openssl rand -hex 16)
export FENDREL_SIGN_PASSWORD
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
    -days 2 -subj "/CN=Fendrel test signing" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signing.p12" \
    -passout env:FENDREL_SIGN_PASSWORD
# A time-stamp server of its own on the loopback address (openssl ts), for the new packages.
/usr/bin/python3 "$here/timestamp_server.py" "$work/tsa" >"$work/tsa.url" 2>"$work/tsa.log" &
tsa_server=$!
trap 'kill $tsa_server 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do [ -s "$work/tsa.url" ] && break; sleep 0.1; done
[ -s "$work/tsa.url" ] || { cat "$work/tsa.log"; echo "FAIL: the time-stamp server did not start"; exit 1; }
FENDREL_SIGN_PKCS12="$work/signing.p12" FENDREL_TIMESTAMP_URL=$(head -1 "$work/tsa.url") \
    "$root/packaging/windows/build_packages.sh" "$exe" "$version" "$work/new" \
    >"$work/signing.log" 2>&1 || { cat "$work/signing.log"; exit 1; }

# Signing inputs are inputs of the packaging step: given after an unsigned build, the next build
# signs the artefacts; taken away, the one after makes them unsigned again, and says so.
setup="$build/packages/Fendrel-$version-x64-setup.exe"
signed() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >/dev/null 2>&1; }
FENDREL_SIGN_PKCS12="$work/signing.p12" cmake --build --preset windows-release >"$work/resign.log"
signed "$setup" || { cat "$work/resign.log"; echo "FAIL: a certificate given after an unsigned build signed nothing"; exit 1; }
env -u FENDREL_SIGN_PKCS12 cmake --build --preset windows-release >"$work/unsign.log"
if signed "$setup" || ! grep -q "NOT signed" "$work/unsign.log"; then
    cat "$work/unsign.log"
    echo "FAIL: without a certificate the artefacts must be made again, unsigned, with the line saying so"
    exit 1
fi
echo "signing inputs: signed when given after an unsigned build, unsigned again without, said so"

# FENDREL_PACKAGE_VERSION sets the program's version record too: the packages of another
# version hold a program that says the same.
version_record() {
    /usr/bin/python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
key = "FileVersion".encode("utf-16-le") + b"\0\0"
match = re.search(re.escape(key) + rb"(?:\0\0)?((?:[0-9.]\0)+)", data)
print(match.group(1).decode("utf-16-le") if match else "none")
PY
}
cmake --preset windows-release -DFENDREL_PACKAGE_VERSION=9.8.7 >/dev/null
cmake --build --preset windows-release >"$work/other-version.log"
recorded=$(version_record "$build/packages/fendrel.exe")
cmake --preset windows-release -DFENDREL_PACKAGE_VERSION="$version" >/dev/null
cmake --build --preset windows-release >"$work/this-version.log"
if [ "$recorded" != 9.8.7 ] || [ "$(version_record "$build/packages/fendrel.exe")" != "$version" ] ||
    [ ! -f "$build/packages/Fendrel-9.8.7-x64-setup.exe" ]; then
    echo "FAIL: packages of 9.8.7 hold a program whose version record says $recorded"
    exit 1
fi
rm -f "$build"/packages/Fendrel-9.8.7-*
echo "version record: the program's follows the packages' version"

# The older version: the same program with a few bytes appended (which Windows ignores), so
# that an upgrade shows whether the file was really replaced.
cp "$exe" "$work/older.exe"
printf 'older build' >>"$work/older.exe"
env -u FENDREL_SIGN_PKCS12 "$root/packaging/windows/build_packages.sh" \
    "$work/older.exe" "$old_version" "$work/old" >/dev/null

export NEW_PACKAGES="$work/new" OLD_PACKAGES="$work/old" UNSIGNED_PACKAGES="$build/packages"
export NEW_VERSION="$version" OLD_VERSION="$old_version" WORK_DIR="$work"
export CA_CERT="$work/cert.pem" SIGNING_LOG="$work/signing.log" TSA_CERT="$work/tsa/tsa-ca.pem"
export UNSTAMPED_SIGNING_LOG="$work/resign.log"
export DIALOG_PROBE="$tests_build/tests/wine/dialog_probe.exe"
export STANDIN_RUNTIME="$tests_build/tests/webview2-standin/runtime"

/usr/bin/python3 "$here/signatures_test.py"
# The runtime-state table mostly waits on Wine starting programs: it runs beside the rest, in
# prefixes of its own and on an X server of its own (both look for dialogs by their titles).
free_display() {
    local n=$1
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo "$n"
}
first_display=$(free_display 120)
second_display=$(free_display $((first_display + 1)))
xvfb-run -n "$first_display" -s "-screen 0 1280x1024x24" \
    /usr/bin/python3 "$here/runtime_check_test.py" >"$work/runtime-check.log" 2>&1 &
runtime_check=$!
status=0
xvfb-run -n "$second_display" -s "-screen 0 1280x1024x24" \
    /usr/bin/python3 "$here/windows_packages_test.py" || status=1
wait $runtime_check || status=1
cat "$work/runtime-check.log"
exit $status
