#!/usr/bin/env bash
# Runs one fuzz target (tests/fuzz) for SECONDS (60 by default) on its corpus,
# in the sanitizers' builds (tools/sanitize.sh --build makes them).
#
#   bash tools/fuzz.sh TARGET [SECONDS]
#
# TARGET: replay, options, padmap, padfile, padsdb, settings, state, score, font (the
# desktop's readers, build-asan/) or core (the core's content,
# build-libretro-asan/). What it finds new is in build-*/fuzz/TARGET/inputs;
# a crash (or an input that takes over a minute) is written to
# build-*/fuzz/TARGET/crashes/ and ends the run with a non-zero status: put
# the file in tests/fuzz/corpus/TARGET/, where every run of the tests plays
# it, once it is mended.
set -euo pipefail
targets="replay options padmap padfile padsdb settings state score font core"
target=${1:-}
seconds=${2:-60}
if [[ " $targets " != *" $target "* ]] || [[ ! $seconds =~ ^[0-9]+$ ]]; then
    echo "usage: tools/fuzz.sh TARGET [SECONDS], TARGET one of: $targets" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
build=build-asan
seeds=()
case $target in
core) build=build-libretro-asan ;;
font) seeds=(build-asan/torvanel.ttf) ;;
esac
# Made once by tools/sanitize.sh, brought up to date here.
[ -f "$build/CMakeCache.txt" ] || bash tools/sanitize.sh --build >/dev/null
cmake --build "$build" -j"${TORVANEL_JOBS:-$(nproc)}" --target "${target}_fuzz" >/dev/null
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0
[ "$target" != font ] || export ASAN_OPTIONS=detect_leaks=0
export SDL_VIDEODRIVER=dummy
exec sh tests/fuzz/run.sh "$build/tests/fuzz/${target}_fuzz" "tests/fuzz/corpus/$target" \
    "$build/fuzz/$target" "${seeds[@]}" -max_total_time="$seconds"
