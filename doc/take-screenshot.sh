#!/bin/sh
# Takes the README's screenshot: the window after one run with its start-up values, drawn in a
# virtual X server by the window smoke test, which saves the window's contents as a PNG.
#
# usage: take-screenshot.sh PATH_TO_CONTAMINATION OUTPUT.png
set -eu
here=$(cd "$(dirname "$0")" && pwd)
output=$(realpath "$2")
SMOKE_SCREENSHOT=$output exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    python3 "$here/../tests/smoke/smoke.py" "$1"
