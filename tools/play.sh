#!/usr/bin/env bash
# Builds the game in build/ and starts it there, beside its font and score file.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target torvanel
cd build
exec ./torvanel "$@"
