#!/usr/bin/env bash
# Instructions per frame of play against the unavoidable floor of a frame,
# counted by callgrind headless. Prints a table; asserts nothing.
# Usage: bench/framecost.sh [FRAMES]   (default 600)
set -euo pipefail
frames=${1:-600}
. "$(dirname "$0")/../tools/common.sh"

needpackages "${BUILD_PACKAGES[@]}" valgrind python3 >/dev/null
configure build
build build torvanel_game torvanel_durable torvanel_font >/dev/null
out=build/bench
mkdir -p "$out"
# Built like the game itself: the same flags as the library it links.
g++ -O2 -g -std=c++17 -Wall -Wextra -Werror -Isrc -Isrc/game $(pkg-config --cflags sdl SDL_ttf) \
    bench/framecost.cpp build/src/game/libtorvanel_game.a build/src/shared/libtorvanel_durable.a $(pkg-config --libs sdl SDL_ttf) -lm \
    -o "$out/framecost"

rm -f "$out"/callgrind.out.*
# In a scratch directory: the game reads and writes torvanel.sco where it runs,
# and a best score left from an earlier run would change the pictures.
out=$(cd "$out" && pwd)
font=$(pwd)/build/torvanel.ttf
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file="$out/callgrind.out.%p" "$out/framecost" "$font" "$frames" \
    2>"$out/valgrind.log") | tee "$out/framecost.log"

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
echo "| step of a frame of play (inclusive) | instructions per frame |"
echo "|---|---:|"
play_file=$(grep -l "^desc: Trigger: Client Request: play" "$out"/callgrind.out.* | head -n1)
callgrind_annotate --inclusive=yes --threshold=100 "$play_file" 2>/dev/null |
    python3 -c '
import re, sys
frames = int(sys.argv[1])
seen = set()
for line in sys.stdin:
    m = re.match(r"\s*([\d,]+) \([^)]*\)  src/(?:\w+/)*\w+\.cpp:(?:\(anonymous namespace\)::)?(\w+)\(", line)
    if m and m.group(2) not in seen and m.group(2) != "game":
        seen.add(m.group(2))
        cost = int(m.group(1).replace(",", "")) / frames
        if cost >= 100:
            print("| %s | %.0f |" % (m.group(2), cost))
' "$measured"
