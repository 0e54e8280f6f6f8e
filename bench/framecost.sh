#!/usr/bin/env bash
# Instructions per frame of play against the unavoidable floor of a frame,
# counted by callgrind headless. Prints a table; asserts nothing.
# Usage: bench/framecost.sh [FRAMES]   (default 600)
set -euo pipefail
frames=${1:-600}
. "$(dirname "$0")/../tools/common.sh"

needpackages "${BUILD_PACKAGES[@]}" valgrind python3 >/dev/null
configure build
build build torvanel torvanel_game torvanel_durable torvanel_font >/dev/null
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

# The desktop program itself under SDL's dummy driver (a 16-bit window, the
# picture's own layout, at 1x), replaying a run like the one above: seed
# 12345, START, then nothing. Frames 300..900 of play are the difference
# between a run left at poll 300 of the game and one left at poll 900 (the
# same frames up to there), counted inside the game's loop; once more with
# the frame log.
python3 - "$scratch" <<'PY'
import struct, sys
for name, polls in (("short", 300), ("long", 900)):
    runs = [(10, 0), (10, 1 << 8), (polls, 0)]
    data = b"TVREPLAY" + struct.pack("<II", 1, 12345)
    for count, state in runs:
        data += struct.pack("<II", count, state)
    data += struct.pack("<II", 0, sum(count for count, _ in runs))
    open("%s/%s.rpl" % (sys.argv[1], name), "wb").write(data)
PY
ln -sf "$font" "$scratch/torvanel.ttf"
program=$(pwd)/build/torvanel
desktop() { # instructions inside game() for replay $1, more options after it
    local name=$1
    shift
    rm -f "$scratch/torvanel.sco" "$scratch/run.frames" "$out/callgrind.desktop"
    (cd "$scratch" && SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
        "--toggle-collect=game(*" --callgrind-out-file="$out/callgrind.desktop" "$program" \
        --replay "$name.rpl" --fast "$@" 2>>"$out/valgrind.log")
    grep -m1 '^summary:' "$out/callgrind.desktop" | awk '{print $2}'
}
plain=$(($(desktop long) - $(desktop short)))
logged=$(($(desktop long --frame-log run.frames) - $(desktop short --frame-log run.frames)))
awk -v p="$plain" -v l="$logged" -v f="$floor" -v m="$frames" 'BEGIN {
    printf "\n| the desktop program, dummy driver, 1x | instructions per frame | against |\n|---|---:|---:|\n"
    printf "| frames 300..900 of play | %.0f | %.2fx the floor |\n", p / 600, (p / 600) / (f / m)
    printf "| the same with --frame-log | %.0f | %.3fx without |\n", l / 600, l / p
}'
