#!/usr/bin/env bash
# Frames per second, frame intervals and CPU of the real program under a
# 1920x1080 Xvfb: title screen, paused and in play, in the window
# tools/play.sh opens and in the plain one, on both SDL 1.2 runtimes, beside
# a floor that presents the same window with no game.
# Prints a table; asserts nothing. Usage: bench/pace.sh
set -euo pipefail
. "$(dirname "$0")/../tools/common.sh"

needpackages "${BUILD_PACKAGES[@]}" xvfb libx11-6 libxtst6 python3 libsdl2-2.0-0 >/dev/null
tools/sdl12.sh build >/dev/null
configure build
build build torvanel >/dev/null
mkdir -p build/bench
gcc -O2 -Wall -Wextra -Werror -shared -fPIC bench/flipclock.c -ldl -o build/bench/flipclock.so
# The floor is built like the game: its pixel path is the game's own code.
g++ -O2 -g -std=c++17 -Wall -Wextra -Werror -Isrc -Isrc/shared $(pkg-config --cflags sdl) bench/floor.cpp \
    src/shared/picture.cpp src/shared/pace.cpp src/shared/options.cpp src/shared/controls.cpp \
    $(pkg-config --libs sdl) \
    -o build/bench/floor
python3 bench/pace.py build/torvanel build/torvanel.ttf build/bench/flipclock.so \
    build/bench/floor build/sdl12-compat
