#!/bin/sh
# Runs the operator's tour under Xvfb in Chinese and English, as an
# audiometer (A) and an OAE (C) operator, on a 1920x1080 screen and on the
# smallest screen the station is used on, 1366x768. Pictures go to the
# folder given, the small screen's into its own folder.
#   operatortour.sh <tonvela_operatortour binary> <output folder>
set -eu
tour="$1"
out="$2"
status=0
for size in 1920x1080 1366x768; do
    folder="$out"
    [ "$size" = 1920x1080 ] || folder="$out/$size"
    for category in A C; do
        for language in zh en; do
            xvfb-run -a -s "-screen 0 ${size}x24" env QT_QPA_PLATFORM=xcb \
                "$tour" "$language" "$category" "$folder" || status=1
        done
    done
done
exit $status
