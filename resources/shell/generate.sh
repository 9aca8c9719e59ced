#!/bin/sh
# Regenerates the shell's pictures, animations and user manuals in this
# folder from the generator and the manual sources kept beside it. The
# output is committed; run this after changing either.
#   resources/shell/generate.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
cmake --build "$build" --target tonvela_shell_resgen
QT_QPA_PLATFORM=offscreen "$build/tests/shell/tonvela_shell_resgen" "$here" "$here/manuals"
