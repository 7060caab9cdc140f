#!/usr/bin/env bash
# Makes the program's icons from its one drawing, ui/shared/icon/sort-sources.svg: the PNG sizes
# of the Linux icon theme and the Windows .ico (16 to 256 px). The results are committed beside
# the drawing, so a build needs neither tool; run this after changing the drawing.
# Needs Debian's librsvg2-bin (rsvg-convert) and imagemagick.
set -euo pipefail
icons="$(cd "$(dirname "$0")/.." && pwd)/ui/shared/icon"
sizes=(16 24 32 48 64 128 256)
pngs=()
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" "$icons/sort-sources.svg" -o "$icons/sort-sources-$size.png"
  pngs+=("$icons/sort-sources-$size.png")
done
convert "${pngs[@]}" "$icons/sort-sources.ico"
