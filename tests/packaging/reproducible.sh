#!/usr/bin/env bash
# Builds the release artefacts a second time, from a copy of the sources in another folder and
# without the compiler cache, and compares them byte for byte with those of build/windows-release
# (built by run_windows.sh first).
set -euo pipefail
# A signature carries its own time: the artefacts compared are the unsigned ones, even when the
# caller's environment names a certificate.
unset FENDREL_SIGN_PKCS12 FENDREL_SIGN_PASSWORD
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
elsewhere="$root/build/reproducibility"
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/windows-release/CMakeCache.txt")

rm -rf "$elsewhere"
mkdir -p "$elsewhere/fendrel-copy"
# The first build's packages, made again with this commit's time (the build made them with the
# time of whichever commit was current then).
first="$elsewhere/first"
"$root/packaging/windows/build_packages.sh" \
    "$root/build/windows-release/src/fendrel.exe" "$version" "$first" >/dev/null
(cd "$root" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$root" && xargs -0 cp --parents -t "$elsewhere/fendrel-copy")
(cd "$elsewhere/fendrel-copy" && CCACHE_DISABLE=1 cmake --preset windows-release \
    -DFENDREL_SHARED_DIR="$root/../shared" >/dev/null &&
    CCACHE_DISABLE=1 cmake --build --preset windows-release)
second="$elsewhere/fendrel-copy/build/windows-release/packages"

status=0
for name in fendrel.exe "Fendrel-$version-x64-setup.exe" "Fendrel-$version-x64.msi"; do
    a=$(sha256sum "$first/$name" | cut -d' ' -f1)
    b=$(sha256sum "$second/$name" | cut -d' ' -f1)
    if [ "$a" = "$b" ]; then
        echo "reproducible: $name $a"
    else
        echo "NOT REPRODUCIBLE: $name $a (first) $b (second)"
        status=1
    fi
done
rm -rf "$elsewhere"
exit $status
