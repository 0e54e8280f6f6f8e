#!/bin/bash
# Two games in one folder finishing at the same moment, COUNT times: the
# stand-in pad (tests/program/libfakepad.so) holds each at its last poll
# until both are there, then lets both go at once. Counts the best scores
# lost (the file does not hold the better one) and the saves refused.
#   bash tools/savefuzz.sh BUILD [COUNT]
# BUILD holds torvanel, torvanel.ttf, tests/golden/padscript and the pad.
set -u
build=$(cd "${1:?usage: savefuzz.sh BUILD [COUNT]}" && pwd)
count=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 288 and 603 points; the poll past each script is its last.
echo "seed 11; 20; 3 start; 300 up" >"$work/low.pad"
echo "seed 7; 20; 3 start; 600 up" >"$work/high.pad"
"$build/tests/golden/padscript" replay "$work/low.pad" "$work/low.rpl"
"$build/tests/golden/padscript" replay "$work/high.pad" "$work/high.rpl"

pair() {
    local dir=$work/pair$1
    mkdir "$dir" && cd "$dir" || return
    ln -s "$build/torvanel.ttf" torvanel.ttf
    mkfifo low.here high.here go
    game() { # name, last poll
        SDL_VIDEODRIVER=dummy LD_PRELOAD=$build/tests/program/libfakepad.so \
            FAKEPAD_WAIT="$2,$1.here,go" timeout 60 "$build/torvanel" --replay "../$1.rpl" \
            --fast 2>"$1.err"
    }
    game low 323 &
    game high 623 &
    cat low.here high.here
    exec 3<>go # both go at once
    wait
    exec 3>&-
    od -An -tu4 torvanel.sco 2>/dev/null | tr -d ' ' >score
}
export -f pair
export build work
seq "$count" | xargs -P "${TORVANEL_JOBS:-6}" -I{} bash -c 'pair {}'

lost=0 refused=0
for dir in "$work"/pair*/; do
    [ "$(cat "$dir/score")" = 603 ] || lost=$((lost + 1))
    if grep -q "cannot save" "$dir/low.err" "$dir/high.err"; then
        refused=$((refused + 1))
        [ -n "${VERBOSE:-}" ] && cat "$dir/low.err" "$dir/high.err"
    fi
done
echo "$count pairs: $lost best scores lost, $refused with a save refused"
