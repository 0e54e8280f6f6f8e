#!/usr/bin/env bash
# Instructions per frame of play against the unavoidable floor of a frame,
# counted by callgrind headless. Prints a table; asserts nothing.
# Usage: bench/framecost.sh [FRAMES]   (default 600)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-600}

tools/deps.sh valgrind >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target torvanel_game torvanel_font >/dev/null
out=build/bench
mkdir -p "$out"
# Built like the game itself: the same flags as the library it links.
g++ -O2 -g -std=c++17 -Wall -Wextra -Werror -Isrc $(pkg-config --cflags sdl SDL_ttf) \
    bench/framecost.cpp build/libtorvanel_game.a $(pkg-config --libs sdl SDL_ttf) -lm \
    -o "$out/framecost"

rm -f "$out"/callgrind.out.*
SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file="$out/callgrind.out.%p" "$out/framecost" build/torvanel.ttf "$frames" \
    2>"$out/valgrind.log" | tee "$out/framecost.log"

total() { # instructions in the dump whose trigger names the phase
    grep -l "^desc: Trigger: Client Request: $1" "$out"/callgrind.out.* | head -n1 |
        xargs grep -m1 '^summary:' | awk '{print $2}'
}
play=$(total play)
floor=$(total floor)
measured=$(sed -n 's/^play: \([0-9]*\) frames measured.*/\1/p' "$out/framecost.log")
awk -v p="$play" -v f="$floor" -v n="$measured" -v m="$frames" 'BEGIN {
    printf "\n| measure | instructions per frame |\n|---|---:|\n"
    printf "| play (frames 300..%d, seed 12345) | %.0f |\n", 300 + n - 1, p / n
    printf "| floor: clear 360x280, blit 320x240, flip | %.0f |\n", f / m
    printf "| ratio play / floor | %.2fx |\n", (p / n) / (f / m)
}'
echo
echo "Heaviest functions of play (inclusive):"
play_file=$(grep -l "^desc: Trigger: Client Request: play" "$out"/callgrind.out.* | head -n1)
callgrind_annotate --inclusive=yes "$play_file" 2>/dev/null | sed -n '/^Ir/,$p' | sed -n '3,18p'
