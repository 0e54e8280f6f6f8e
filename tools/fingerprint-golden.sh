#!/usr/bin/env bash
# Rewrites tests/golden/fingerprint.txt from a native build. Only for a change
# that is meant to alter what the game does or shows: look at the diff, then
# commit it with that change. The tests themselves never rewrite it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target fingerprint
build/tests/fingerprint --write tests/golden/fingerprint.txt
git --no-pager diff --stat -- tests/golden/fingerprint.txt
