#!/usr/bin/env bash
# Renders icon.svg into the icon files the executable and the packaging list use. Run it after
# changing the drawing and commit the results: builds take the committed files as they are.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One large rendering, scaled down per size, keeps small sizes smooth.
convert -background none -density 384 "$here/icon.svg" -depth 8 "PNG32:$work/master.png"

render() {
    convert "$work/master.png" -filter Lanczos -resize "$1x$1" -depth 8 "PNG32:$2"
}

sizes=(16 24 32 48 64 256)
for s in "${sizes[@]}"; do
    render "$s" "$work/$s.png"
done
render 32 "$here/32x32.png"
render 128 "$here/128x128.png"

# Six 32-bit images with alpha; the 256-pixel one is stored PNG-compressed, as the format allows.
icotool --create --output="$here/icon.ico" \
    "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" \
    --raw="$work/256.png"
