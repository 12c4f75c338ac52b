#!/usr/bin/env bash
# Renders satchel.svg at the icon theme's sizes (satchel-<size>.png beside it). Run it after
# changing the artwork, and commit the pictures: the build uses them as they are, so that it
# needs no SVG renderer. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" satchel.svg --output "satchel-$size.png"
done
