#!/usr/bin/env bash
# Prints where a build tree put one of its programs (or the stand-in runtime's folder), as the
# build recorded it (cmake/BuiltLocations.cmake); fails with one line when it has not built it.
#   scripts/built.sh TREE NAME     e.g. scripts/built.sh native fendrel
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$1 name=$2
record="$root/build/$tree/built/$name"
if [ ! -f "$record" ]; then
    echo "built.sh: build/$tree records no '$name' (configure it: cmake --preset $tree)" >&2
    exit 1
fi
path=$(<"$record")
if [ ! -e "$path" ]; then
    echo "built.sh: build/$tree has not built '$name' yet ($path)" >&2
    exit 1
fi
printf '%s\n' "$path"
