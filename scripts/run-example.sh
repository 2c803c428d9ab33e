#!/usr/bin/env bash
# The main job: builds pervedra-cli and converts the bundled example payment file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPERVEDRA_BENCH=ON >/dev/null
cmake --build build/native -j"$(nproc)" --target pervedra-cli
mkdir -p out
cp examples/birzelis.mokesis out/
build/native/app/pervedra-cli out/birzelis.mokesis
