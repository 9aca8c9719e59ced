#!/bin/sh
# Runs the screen-fit test under Xvfb on the smallest screen the station is
# used on, 1366x768, and on 1920x1080.
#   screenfits.sh <tst_screenfits binary>
set -eu
status=0
for size in 1366x768 1920x1080; do
    xvfb-run -a -s "-screen 0 ${size}x24" env QT_QPA_PLATFORM=xcb "$1" || status=1
done
exit $status
