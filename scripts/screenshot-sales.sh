#!/bin/bash
# Renders the demo shop's sale screen with a basket of its products, offscreen, to docs/sales-screen.png
# (or the file given); 1024x700 unless a width and height follow the file name.
# A file name given is taken from the folder the command is run in.
set -euo pipefail
out=docs/sales-screen.png
if [ $# -gt 0 ]; then out=$(realpath -ms -- "$1"); shift; fi
cd "$(dirname "$0")/.."
[ -d build ] || cmake -S . -B build -G Ninja
cmake --build build -j3 --target shot_sales
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen ./build/tests/app/shot_sales "$out" "$@"
echo "wrote $out"
