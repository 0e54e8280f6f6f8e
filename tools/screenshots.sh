#!/usr/bin/env bash
# Builds the game and takes docs/title.png and docs/play.png from it,
# running for real in a private X server.
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" xvfb libx11-6 libxtst6 python3
configure build
build build torvanel
# The classic SDL 1.2 where the system's is sdl12-compat (Debian 13).
bash tools/sdl12.sh build
mkdir -p docs
python3 tools/screenshots.py build/torvanel build/torvanel.ttf docs build/sdl12-classic
