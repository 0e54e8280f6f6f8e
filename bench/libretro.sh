#!/usr/bin/env bash
# The libretro core's cost per frame against the desktop's: instructions per
# frame of play under callgrind (the core in the tests' own frontend beside
# bench/framecost.sh's desktop harness, the same frames of the same game),
# and CPU in Debian's RetroArch at 60 frames per second (its own frame
# limiter), headless and presenting through GL on Xvfb.
# Prints tables; asserts nothing. Usage: bench/libretro.sh [FRAMES]
set -euo pipefail
frames=${1:-600}
. "$(dirname "$0")/../tools/common.sh"

needpackages valgrind >/dev/null
tools/libretro.sh --build >/dev/null
out=build-libretro/bench
mkdir -p "$out"
# On the tests' frontend as the build made it, with the game's CRC-32.
lib=build-libretro/src/shared
g++ -O2 -g -std=c++17 -Wall -Wextra -Werror -Itests -Itests/libretro -Ibuild-libretro/libretro-api \
    bench/corecost.cpp build-libretro/tests/libretro/libtorvanel_frontend.a "$lib/libtorvanel_crc.a" \
    "$lib/libtorvanel_shared.a" -ldeflate -ldl -Wl,--export-dynamic-symbol=time -o "$out/corecost"
rm -f "$out"/callgrind.out.*
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/callgrind.out.%p" \
    "$out/corecost" "$PWD/build-libretro/torvanel_libretro.so" "$frames" 2>"$out/valgrind.log" |
    tee "$out/corecost.log"
core=$(grep -l "^desc: Trigger: Client Request: core" "$out"/callgrind.out.* | head -n1 |
    xargs grep -m1 '^summary:' | awk '{print $2}')

# The desktop's harness, as bench/framecost.sh runs it.
desktop=$(bash bench/framecost.sh "$frames" | sed -n 's/^| play (frames [^|]*| \([0-9]*\) |$/\1/p')

echo
echo "| frame of play, frames 300..$((300 + frames - 1)), seed 12345 | instructions per frame |"
echo "|---|---:|"
awk -v c="$core" -v d="$desktop" -v n="$frames" 'BEGIN {
    printf "| the desktop'"'"'s game loop (bench/framecost.sh) | %.0f |\n", d
    printf "| a retro_run of the core (hand-off, picture, pad) | %.0f |\n", c / n
    printf "| core / desktop | %.3fx |\n", (c / n) / d
}'
echo
python3 bench/libretro.py build-libretro/torvanel_libretro.so build-libretro/tests/libretro/padscript
