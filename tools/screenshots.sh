#!/usr/bin/env bash
# Builds the game and takes docs/title.png and docs/play.png from it,
# running for real in a private X server.
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" xvfb libx11-6 libxtst6 python3
configure build
build build torvanel
mkdir -p docs
python3 tools/screenshots.py build/torvanel build/torvanel.ttf docs
