#!/usr/bin/env bash
# Builds the game in build/ and starts it there, beside its font and score file.
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}"
# No test framework for playing: configure leaves the tests out without it.
configure build
build build torvanel
cd build
# A window as large as whole pixels fit the desktop, unless told otherwise
# (an option, the settings, or the window as the player left it).
for arg in "$@"; do
    case "$arg" in --scale* | --help | -h | --where | --version) exec ./torvanel "$@" ;; esac
done
exec ./torvanel --default-scale auto "$@"
