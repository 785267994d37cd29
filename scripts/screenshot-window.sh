#!/bin/bash
# Renders one window of the demo shop, offscreen, to a PNG: to see that nothing
# in it is cut at a size or a font.
#   scripts/screenshot-window.sh <window name> <file.png> [width height [font points]]
# e.g. scripts/screenshot-window.sh frmBreakages /tmp/breakages.png 1024 700
# The file name is taken from the folder the command is run in.
set -euo pipefail
[ $# -ge 2 ] || { sed -n 2,5p "$0"; exit 2; }
set -- "$1" "$(realpath -ms -- "$2")" "${@:3}"
cd "$(dirname "$0")/.."
[ -d build ] || cmake -S . -B build -G Ninja
cmake --build build -j3 --target shot_window
mkdir -p "$(dirname "$2")"
QT_QPA_PLATFORM=offscreen ./build/tests/app/shot_window "$@"
