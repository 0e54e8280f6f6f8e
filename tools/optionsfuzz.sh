#!/bin/bash
# Fuzzes the command line's parser (tests/shared/optionsfuzz.cpp) with
# libFuzzer under AddressSanitizer and UBSan for SECONDS (60 by default),
# starting from a few good command lines; a crash or a broken promise stops
# it with the input that did it.
#   bash tools/optionsfuzz.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$here/src" -I"$here/src/shared" $(pkg-config --cflags sdl) \
    "$here/tests/shared/optionsfuzz.cpp" "$here/src/shared/options.cpp" \
    "$here/src/shared/controls.cpp" "$here/src/shared/printable.cpp" -o "$work/optionsfuzz"
mkdir "$work/corpus"
printf -- '--scale\0003\0--fullscreen' >"$work/corpus/1"
printf -- '--replay=run.rpl\0--fast\0--pad\0switch' >"$work/corpus/2"
printf -- '--default-scale\0auto\0--pad-map\0a:b0\0--where' >"$work/corpus/3"
"$work/optionsfuzz" -max_total_time="$seconds" -max_len=256 "$work/corpus"
