#!/usr/bin/env bash
# Makes the Debian package of the Linux build: the program, its menu entry, its manual page and
# its icon in the standard sizes, with the libraries it links as dependencies (dpkg-shlibdeps).
# The same input gives the same bytes: every date is SOURCE_DATE_EPOCH (default: the last
# commit's).
#
#   build_deb.sh EXECUTABLE VERSION OUT_DIR
set -euo pipefail
# Who answers for the package (its control file and changelog).
maintainer='fendrel <packages@fendrel.org>'

umask 022
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=$1 version=$2 out=$3
package=fendrel-desktop
arch=$(dpkg --print-architecture)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage="$out/deb-stage"
rm -rf "$stage"
mkdir -p "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/share/applications" \
    "$stage/usr/share/doc/$package"
install -m 0755 "$exe" "$stage/usr/bin/fendrel"
# The link already drops the symbols; the compiler's notes go too, as in Debian's own packages.
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/fendrel"
install -m 0644 "$here/com.fendrel.desktop.desktop" "$stage/usr/share/applications/"
# What software centres show; its release is this package's.
mkdir -p "$stage/usr/share/metainfo"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)/" \
    "$here/com.fendrel.desktop.metainfo.xml" >"$stage/usr/share/metainfo/com.fendrel.desktop.metainfo.xml"
mkdir -p "$stage/usr/share/man/man1"
sed "s/@VERSION@/$version/" "$here/fendrel.1" | gzip -9n >"$stage/usr/share/man/man1/fendrel.1.gz"

# The icon's own images (16 to 256 pixels) and the 128-pixel picture.
icons="$out/deb-icons"
rm -rf "$icons" && mkdir -p "$icons"
icotool -x -o "$icons" "$root/icons/icon.ico"
for png in "$icons"/*.png; do
    size=$(identify -format '%w' "$png")
    install -D -m 0644 "$png" "$stage/usr/share/icons/hicolor/${size}x${size}/apps/com.fendrel.desktop.png"
done
install -D -m 0644 "$root/icons/128x128.png" \
    "$stage/usr/share/icons/hicolor/128x128/apps/com.fendrel.desktop.png"
rm -rf "$icons"

# The program compiles in the JSON library: its notice ships with it.
json_notice=$("$here/../third_party_notices.sh" linux-expat)
year=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)
cat >"$stage/usr/share/doc/$package/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Fendrel
Source: https://app.fendrel.org/

Files: *
Copyright: $year fendrel
License: proprietary

Files: usr/bin/fendrel
Copyright: $year fendrel
 $(head -1 <<<"$json_notice")
License: proprietary and Expat
Comment: The program contains the JSON for Modern C++ library (nlohmann/json),
 under the Expat licence.

License: proprietary
 All rights reserved.

License: Expat
$(tail -n +2 <<<"$json_notice")
COPYRIGHT
printf '%s (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
    "$package" "$version" "$version" "$maintainer" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" |
    gzip -9n >"$stage/usr/share/doc/$package/changelog.gz"

# Dependencies from the libraries the program links.
mkdir -p "$out/deb-shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" \
    >"$out/deb-shlibs/debian/control"
depends=$(cd "$out/deb-shlibs" && dpkg-shlibdeps -O "$stage/usr/bin/fendrel" |
    sed -n 's/^shlibs:Depends=//p')
rm -rf "$out/deb-shlibs"
if [ -z "$depends" ]; then
    echo "build_deb.sh: dpkg-shlibdeps found no dependencies of $exe" >&2
    exit 1
fi
# The program runs the engine's web processes in its sandbox, which needs these two programs.
depends="$depends, bubblewrap, xdg-dbus-proxy"

installed_size=$(du -sk --apparent-size "$stage/usr" | cut -f1)
cat >"$stage/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Suggests: hunspell-en-us | hunspell-dictionary
Section: misc
Priority: optional
Homepage: https://app.fendrel.org/
Description: Fendrel desktop access to your parish's church records
 The desktop shell of the Fendrel church-records web application: one window
 that shows the hosted application and keeps its sign-in state between runs.
CONTROL

(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
    >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"

find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
deb="$out/${package}_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
rm -rf "$stage"
printf '%s  %s bytes\n' "$deb" "$(stat -c %s "$deb")"
