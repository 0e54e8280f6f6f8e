#!/usr/bin/env bash
# Frames per second, frame intervals and CPU of the real program under
# Xvfb: title screen, paused and in play, on both SDL 1.2 runtimes.
# Prints a table; asserts nothing. Usage: bench/pace.sh
set -euo pipefail
. "$(dirname "$0")/../tools/common.sh"

needpackages "${BUILD_PACKAGES[@]}" xvfb libx11-6 libxtst6 python3 libsdl2-2.0-0 >/dev/null
tools/sdl12compat.sh build/sdl12-compat >/dev/null
configure build
build build torvanel >/dev/null
mkdir -p build/bench
gcc -O2 -Wall -Wextra -Werror -shared -fPIC bench/flipclock.c -ldl -o build/bench/flipclock.so
python3 bench/pace.py build/torvanel build/torvanel.ttf build/bench/flipclock.so build/sdl12-compat
