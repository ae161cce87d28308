#!/bin/sh
# Runs a command on the current X display with the openbox window manager, and ends openbox after.
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
