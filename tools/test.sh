#!/usr/bin/env bash
# Builds the game and its tests in build/ and runs them all, then the same
# tests cross-built for 32-bit ARM under emulation (build-arm/).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/check-format.sh

tools/deps.sh xvfb libx11-6 libxtst6 python3 libsdl2-2.0-0
tools/sdl12compat.sh build/sdl12-compat
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
tools/test-arm.sh
