#!/usr/bin/env bash
# Builds the game and takes docs/title.png and docs/play.png from it,
# running for real in a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh xvfb libx11-6 libxtst6 python3
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target torvanel
mkdir -p docs
python3 tools/screenshots.py build/torvanel build/torvanel.ttf docs
