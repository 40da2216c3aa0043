#!/usr/bin/env bash
# Makes the picture of the setup's welcome and finish pages from the product's icon: its largest
# image drawn at 128 pixels on a plain panel of 164 x 314, the size the wizard shows, as an
# uncompressed 24-bit BMP without metadata: the same bytes for the same icon.
#
#   wizard_bitmap.sh ICON.ico OUT.bmp
set -euo pipefail
icon=$1 out=$2
largest=$(identify -format '%w %p\n' "$icon" | sort -n | tail -1 | cut -d' ' -f2)
convert -size 164x314 'xc:#e9eef6' \( "$icon[$largest]" -resize 128x128 \) \
    -gravity north -geometry +0+72 -composite -alpha off -type TrueColor -strip "BMP3:$out"
