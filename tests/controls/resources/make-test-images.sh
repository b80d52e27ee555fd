#!/usr/bin/env bash
# Makes the small pictures the control tests load (kept in the repository;
# run again only to change them). Needs ImageMagick's convert.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
# A 40 x 30 JPEG: red left half, blue right half.
convert -size 20x30 xc:'#FF0000' -size 20x30 xc:'#0000FF' +append -quality 95 picture.jpg
# A 20 x 50 GIF, green.
convert -size 20x50 xc:'#00FF00' picture.gif
# A 64 x 64 24-bit BMP, yellow.
convert -size 64x64 xc:'#FFFF00' -type TrueColor BMP3:picture.bmp
# A toolbar strip of three 16 x 15 buttons: a red, a green and a blue square
# (x 3..12, y 3..11) on the grey background.
convert -size 48x15 xc:'#C0C0C0' -fill '#FF0000' -draw 'rectangle 3,3 12,11' \
  -fill '#00FF00' -draw 'rectangle 19,3 28,11' -fill '#0000FF' -draw 'rectangle 35,3 44,11' \
  -type TrueColor BMP3:toolbar.bmp
# Bytes that are no picture.
printf 'not a picture at all' > broken.jpg
