#!/usr/bin/env bash
# Keeps the golden runs in tests/replays/ up to date.
#
#   tools/record-goldens.sh          plays every committed pad script
#                                    (NAME.pad) again and rewrites its
#                                    expected frames (NAME.frames) and final
#                                    score file (NAME.sco): for a change that
#                                    is meant to alter the picture
#   tools/record-goldens.sh --play   records the live runs anew: plays the
#                                    game in a private X server with real
#                                    key presses (tools/record-goldens.py),
#                                    checks that each recording plays back
#                                    exactly as it was seen live, writes it
#                                    as NAME.pad, then the expectations
#
# Review the result with `git diff --stat tests/replays` and run the tests.
set -euo pipefail
. "$(dirname "$0")/common.sh"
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
    needpackages "${BUILD_PACKAGES[@]}" libgtest-dev xvfb libx11-6 libxtst6 python3
else
    needpackages "${BUILD_PACKAGES[@]}" libgtest-dev
fi
configure build -DTORVANEL_TESTS=ON
build build torvanel padscript fakepad >/dev/null
program=$build/torvanel
padscript=$build/tests/golden/padscript

if [ $play -eq 1 ]; then
    python3 tools/record-goldens.py --program "$program" --font "$build/torvanel.ttf" \
        --fakepad "$build/tests/program/libfakepad.so" --padscript "$padscript" "$goldens"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
for script in "$goldens"/*.pad; do
    name=$(basename "$script" .pad)
    out=$work/$name
    mkdir "$out"
    ln -s "$build/torvanel.ttf" "$out/torvanel.ttf"
    "$padscript" replay "$script" "$out/run.rpl"
    (cd "$out" && SDL_VIDEODRIVER=dummy "$program" --replay run.rpl --fast --frame-log frames.log)
    cp "$out/frames.log" "$goldens/$name.frames"
    if [ -f "$out/torvanel.sco" ]; then
        cp "$out/torvanel.sco" "$goldens/$name.sco"
    else
        rm -f "$goldens/$name.sco"
    fi
    echo "$name: $(wc -l <"$goldens/$name.frames") frames"
done
