#!/usr/bin/env bash
# Builds the game and its tests from scratch-or-cache in build/ and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh xvfb libx11-6 libxtst6 python3 libsdl2-2.0-0
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
