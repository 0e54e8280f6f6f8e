#!/usr/bin/env bash
# Keeps the golden replays in tests/replays/ up to date.
#
#   tools/record-goldens.sh          plays every committed replay again and
#                                    rewrites its expected frames (.frames)
#                                    and final score file (.sco): for a change
#                                    that is meant to alter the picture
#   tools/record-goldens.sh --play   records every run anew: starts the game
#                                    in a virtual X display (Xvfb), plays it
#                                    with xdotool as a player would, then
#                                    checks that each recording plays back
#                                    exactly as it was seen live
#
# Review the result with `git diff --stat tests/replays` and run the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
goldens=$root/tests/replays
build=$root/build

play=0
case "${1:-}" in
"") ;;
--play) play=1 ;;
*)
    echo "usage: tools/record-goldens.sh [--play]" >&2
    exit 2
    ;;
esac

if [ $play -eq 1 ]; then
    tools/deps.sh xvfb xdotool
else
    tools/deps.sh
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target torvanel >/dev/null
program=$build/torvanel

work=$(mktemp -d)
xvfb=""
game=""  # pid of the running game
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A fresh folder with the font and no score file, as the tests use.
scratch() {
    rm -rf "$work/$1"
    mkdir -p "$work/$1"
    ln -s "$build/torvanel.ttf" "$work/$1/torvanel.ttf"
    echo "$work/$1"
}

# Plays a replay headless; leaves frames.log and maybe torvanel.sco in $2.
playback() {
    (cd "$2" && SDL_VIDEODRIVER=dummy "$program" --replay "$1" --fast --frame-log frames.log)
}

# ---- Live runs -------------------------------------------------------------

dir=""   # its folder

startgame() {
    dir=$(scratch "live-$1")
    for _ in 1 2 3 4 5; do
        (cd "$dir" && exec "$program" --scale 2 --record "$1.rpl" --frame-log frames.log) &
        game=$!
        for _ in $(seq 50); do
            if xdotool search --name '^TORVANEL$' >/dev/null 2>&1; then
                xdotool mousemove 100 100
                sleep 0.5
                return 0
            fi
            kill -0 "$game" 2>/dev/null || break
            sleep 0.1
        done
        # Xvfb now and then refuses a connection: try again.
        kill "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    done
    echo "record-goldens: the game does not start under Xvfb" >&2
    exit 1
}

hold() { # key seconds
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
    sleep 0.3
}

tap() { hold "$1" 0.15; }

# The frame log of the running game: it takes its name only when the run ends.
livelog() {
    local log
    for log in "$dir"/frames.log.unfinished-*; do
        echo "$log"
        return 0
    done
}

frames() { wc -l <"$(livelog)"; }

# Waits until the title screen (the run's first picture) is shown again
# after frame $1, that is until a game has ended.
waittitle() {
    local title
    title=$(head -n 1 "$(livelog)")
    for _ in $(seq 1800); do
        if [ "$(frames)" -gt "$1" ] && [ "$(tail -n 1 "$(livelog)")" = "$title" ]; then
            sleep 0.5
            return 0
        fi
        sleep 0.1
    done
    echo "record-goldens: the game did not end" >&2
    exit 1
}

endgame() { # how: keys | close
    if [ "$1" = close ]; then
        # What closing the window does: SDL turns the signal into a quit request.
        kill -TERM "$game"
    else
        hold Escape 0.3
    fi
    wait "$game"
    game=""
}

# A full game with no help from the player, lost to the blocks.
run_lost() {
    startgame lost
    sleep 1
    tap Return
    waittitle "$(frames)"
    endgame keys
}

# Thrust both ways, both bases, the aim turned to both of its limits, then
# L + R during play.
run_controls() {
    startgame controls
    sleep 0.5
    tap Return
    hold Up 0.6
    hold Down 1.2
    hold a 2.5
    hold Left 0.2
    hold Down 0.8
    hold z 3.5
    hold Up 0.5
    hold Right 0.2
    hold z 3.5
    hold a 1
    xdotool keydown Left keydown Right
    sleep 0.3
    xdotool keyup Left keyup Right
    hold Down 0.4
    xdotool keydown Shift_L keydown Shift_R
    sleep 0.3
    xdotool keyup Shift_L keyup Shift_R
    wait "$game"
    game=""
}

# Pause and resume, then L + R inside the pause.
run_pause() {
    startgame pause
    sleep 0.5
    tap Return
    hold Up 0.5
    tap p
    sleep 1.5
    tap p
    hold a 0.5
    tap p
    sleep 1
    hold Escape 0.3
    wait "$game"
    game=""
}

# Two games in one run: the first lost, the second ended by closing the window.
run_twogames() {
    startgame twogames
    sleep 0.5
    tap Return
    hold z 1
    waittitle "$(frames)"
    sleep 1
    tap Return
    hold Left 0.2
    hold Down 1
    sleep 2
    endgame close
}

if [ $play -eq 1 ]; then
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    read -r display <"$work/display" || { echo "record-goldens: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$display"
    for run in lost controls pause twogames; do
        echo "Playing $run"
        "run_$run"
        check=$(scratch "check-$run")
        playback "$dir/$run.rpl" "$check"
        if ! cmp -s "$dir/frames.log" "$check/frames.log"; then
            echo "record-goldens: $run does not play back as it was played" >&2
            exit 1
        fi
        cp "$dir/$run.rpl" "$goldens/$run.rpl"
    done
fi

# ---- Expectations from the replays --------------------------------------------

shopt -s nullglob
for replay in "$goldens"/*.rpl; do
    name=$(basename "$replay" .rpl)
    out=$(scratch "expect-$name")
    playback "$replay" "$out"
    cp "$out/frames.log" "$goldens/$name.frames"
    if [ -f "$out/torvanel.sco" ]; then
        cp "$out/torvanel.sco" "$goldens/$name.sco"
    else
        rm -f "$goldens/$name.sco"
    fi
    echo "$name: $(wc -l <"$goldens/$name.frames") frames"
done
