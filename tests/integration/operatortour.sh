#!/bin/sh
# Runs the operator's tour under Xvfb in Chinese and English, as an
# audiometer (A) and an OAE (C) operator. Pictures go to the folder given.
#   operatortour.sh <tonvela_operatortour binary> <output folder>
set -eu
tour="$1"
out="$2"
status=0
for category in A C; do
    for language in zh en; do
        xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb \
            "$tour" "$language" "$category" "$out" || status=1
    done
done
exit $status
