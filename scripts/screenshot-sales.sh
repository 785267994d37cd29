#!/bin/bash
# Renders the demo shop's sale screen with a basket of its products, offscreen, to docs/sales-screen.png
# (or the file given); 1024x700 unless a width and height follow the file name.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/sales-screen.png}"
shift || true
[ -d build ] || cmake -S . -B build -G Ninja
cmake --build build -j3 --target shot_sales
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen ./build/tests/app/shot_sales "$out" "$@"
echo "wrote $out"
