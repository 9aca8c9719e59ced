#!/bin/sh
# Runs the screen tour under Xvfb at 1920x1080 and 1366x768, in Chinese and
# in English. Pictures go to the folder given (default: screens/ here).
#   screens.sh <tonvela_screentour binary> [output folder]
set -eu
tour="$1"
out="${2:-screens}"
status=0
for size in 1920x1080 1366x768; do
    for language in zh en; do
        xvfb-run -a -s "-screen 0 ${size}x24" env QT_QPA_PLATFORM=xcb \
            "$tour" "$language" "$out" || status=1
    done
done
exit $status
