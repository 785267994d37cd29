#!/bin/bash
# Renders the sale screen with a demo basket, offscreen, to docs/sales-screen.png
# (or the file given). Optional width and height after the file name.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/sales-screen.png}"
shift || true
[ -d build ] || cmake -S . -B build -G Ninja
cmake --build build -j4 --target shot_sales
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen ./build/tests/pos/shot_sales "$out" "$@"
echo "wrote $out"
