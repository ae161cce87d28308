#!/bin/sh
# Renders the hicolor PNG sizes of the application icon from its SVG. The PNGs are committed, so
# the build needs no SVG renderer; run this (make icons) after changing the SVG.
set -eu
cd "$(dirname "$0")"
id=io.github.contamination.Contamination
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$id.svg" -o "hicolor/${size}x${size}/apps/$id.png"
done
