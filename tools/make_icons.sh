#!/bin/sh
# Makes every packaging icon and the default window icon from icons/source.svg.
# Needs ImageMagick (convert) and icnsutils (png2icns); run from the repository root.
set -eu
cd "$(dirname "$0")/../icons"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
render() { convert -background none -density 384 source.svg -resize "$1x$1" "PNG32:$2"; }
render 32 32x32.png
render 128 128x128.png
render 256 128x128@2x.png
for size in 16 24 32 48 64 256; do render "$size" "$tmp/$size.png"; done
convert "$tmp/16.png" "$tmp/24.png" "$tmp/32.png" "$tmp/48.png" "$tmp/64.png" "$tmp/256.png" icon.ico
for size in 16 32 48 128 256 512; do render "$size" "$tmp/icns-$size.png"; done
png2icns icon.icns "$tmp"/icns-16.png "$tmp"/icns-32.png "$tmp"/icns-48.png "$tmp"/icns-128.png \
  "$tmp"/icns-256.png "$tmp"/icns-512.png >/dev/null
# 32x32, 4 bytes per pixel (red, green, blue, alpha), rows from the top.
convert 32x32.png -depth 8 RGBA:32x32.rgba
