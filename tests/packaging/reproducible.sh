#!/usr/bin/env bash
# Builds one platform's release artefacts a second time, from a copy of the sources in another
# folder and without the compiler cache, and compares them byte for byte with those of
# build/<platform>-release (built by run_windows.sh or run_linux.sh first).
#
#   reproducible.sh windows|linux
set -euo pipefail
platform=$1
case "$platform" in
    windows) ;;
    linux) ;;
    *) echo "usage: reproducible.sh windows|linux" >&2; exit 2 ;;
esac
# A signature carries its own time: the artefacts compared are the unsigned ones, even when the
# caller's environment names a certificate.
unset FENDREL_SIGN_PKCS12 FENDREL_SIGN_PASSWORD
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
preset=$platform-release
elsewhere="$root/build/reproducibility-$platform"
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/$preset/CMakeCache.txt")

if [ "$platform" = windows ]; then
    program=fendrel.exe
    artefacts=(fendrel.exe "Fendrel-$version-x64-setup.exe" "Fendrel-$version-x64.msi")
    package_script=packaging/windows/build_packages.sh
else
    program=fendrel
    artefacts=(fendrel "fendrel-desktop_${version}_$(dpkg --print-architecture).deb")
    package_script=packaging/linux/build_deb.sh
fi

rm -rf "$elsewhere"
mkdir -p "$elsewhere/fendrel-copy"
# The first build's packages, made again with this commit's time (the build made them with the
# time of whichever commit was current then).
first="$elsewhere/first"
"$root/$package_script" "$root/build/$preset/src/$program" "$version" "$first" >/dev/null
cp "$root/build/$preset/src/$program" "$first/$program"
(cd "$root" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$root" && xargs -0 cp --parents -t "$elsewhere/fendrel-copy")
(cd "$elsewhere/fendrel-copy" && CCACHE_DISABLE=1 cmake --preset "$preset" \
    -DFENDREL_SHARED_DIR="$root/../shared" >/dev/null &&
    CCACHE_DISABLE=1 nice -n "${REPRODUCIBLE_NICENESS:-0}" cmake --build --preset "$preset")
second="$elsewhere/fendrel-copy/build/$preset/packages"
cp "$elsewhere/fendrel-copy/build/$preset/src/$program" "$second/$program"

status=0
for name in "${artefacts[@]}"; do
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
