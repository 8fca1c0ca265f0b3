#!/usr/bin/env bash
# Renders the committed PNG icons from the SVG drawings: 16 px from the pixel-laid
# quillet-small.svg, every larger size from quillet.svg. Run after changing a drawing
# (needs rsvg-convert, from Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert -w 16 -h 16 quillet-small.svg -o quillet-16.png
for size in 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" quillet.svg -o "quillet-$size.png"
done
