#!/usr/bin/env bash
# Renders the player's icon (packaging/icons/quarnel.svg) as the PNG sizes
# that are installed and embedded as the window icon. Run after changing the
# drawing and commit the PNGs; the build itself needs no SVG renderer.
# Needs rsvg-convert (Debian librsvg2-bin).
set -euo pipefail
dir="$(cd "$(dirname "$0")/../packaging/icons" && pwd)"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "$dir/quarnel.svg" --output "$dir/quarnel-$size.png"
done
