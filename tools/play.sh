#!/usr/bin/env bash
# Builds the game in build/ and starts it there, beside its font and score file.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target torvanel
cd build
# A window as large as whole pixels fit the desktop, unless told otherwise.
for arg in "$@"; do
    case "$arg" in --scale* | --help | -h) exec ./torvanel "$@" ;; esac
done
exec ./torvanel --scale auto "$@"
