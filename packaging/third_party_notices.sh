#!/usr/bin/env bash
# Writes the notices of the third-party code compiled or linked into the program, as this
# machine's Debian packages of that code give them, so that they ship with every package.
#
#   third_party_notices.sh windows|linux-expat
# windows: the whole notices file of fendrel.exe (the JSON library, the MinGW-w64 runtime and
#   threads library, the GCC runtime libraries), on standard output.
# linux-expat: the copyright line and licence text of the JSON library, which the Linux program
#   compiles in (everything else it links is a package of its own), as "COPYRIGHT\nTEXT".
set -euo pipefail
doc=/usr/share/doc
json="$doc/nlohmann-json3-dev/copyright"

section() {
    printf '\n==============================================================================\n'
    printf '%s\n' "$1"
    printf '==============================================================================\n\n'
    cat "$2"
}

case $1 in
windows)
    printf 'Fendrel contains the third-party software below. Each notice is given as the\n'
    printf 'software'"'"'s distribution gives it.\n'
    section "JSON for Modern C++ (nlohmann/json): the JSON library" "$json"
    section "MinGW-w64: the C runtime, its headers and the winpthreads library" \
        "$doc/mingw-w64-common/copyright"
    section "GCC: the libgcc and libstdc++ runtime libraries (GCC Runtime Library Exception)" \
        "$doc/gcc-mingw-w64-base/copyright"
    ;;
linux-expat)
    # The first paragraph's copyright, and the standalone Expat licence paragraph.
    sed -n '/^Files: \*$/,/^$/s/^Copyright: //p' "$json" | head -1
    sed -n '/^License: Expat$/,/^$/{/^License: Expat$/d;/^$/d;p}' "$json" | grep '^ '
    ;;
*)
    echo "third_party_notices.sh: windows or linux-expat, not '$1'" >&2
    exit 2
    ;;
esac
