#!/usr/bin/env bash
# Installs the dependencies and builds the shared library (release) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_TESTS=OFF
cmake --build build --target vandrel
echo "built: $(ls build/libvandrel.so*| head -1)"
