#!/bin/sh
# Renders the hicolor PNG sizes of the application icon: up to 32 pixels from the small drawing,
# whose wider steps stay apart there, above that from the scalable icon. The PNGs are committed,
# so the build needs no SVG renderer; run this (make icons) after changing either SVG.
set -eu
cd "$(dirname "$0")"
id=io.github.contamination.Contamination
for size in 16 22 24 32 48 64 128 256; do
    source=$id.svg
    [ "$size" -le 32 ] && source=$id-small.svg
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$source" -o "hicolor/${size}x${size}/apps/$id.png"
done
