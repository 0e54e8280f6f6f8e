#!/usr/bin/env bash
# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, -fno-sanitize-recover=all: the first report ends the test that
# made it and fails it): the game's, the desktop's and the built program's
# tests and the golden runs in build-asan/, the core's tests through the
# tests' own frontend in build-libretro-asan/, then every fuzz target
# (tests/fuzz) over a fixed number of inputs. The same builds serve
# tools/fuzz.sh.
#
#   bash tools/sanitize.sh            build and test
#   bash tools/sanitize.sh --build    build only
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${LIBRETRO_PACKAGES[@]}" \
    "${SANITIZE_PACKAGES[@]}"
# clang finds extensions GCC's build allows (dlsym's casts to functions):
# the plain build holds the sources to -pedantic-errors. Everything is built
# with libFuzzer's coverage, which the fuzz targets need of what they call.
sanitize="-Wno-pedantic -fsanitize=address,undefined -fno-sanitize-recover=all"
sanitize+=" -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
# Named to CMake alone: the tests that build a copy of their own use the
# plain compiler.
clang=(-DCMAKE_CXX_COMPILER="$(command -v clang++)")
configure build-asan "${clang[@]}" -DTORVANEL_TESTS=ON -DTORVANEL_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$sanitize"
build build-asan
# The core is a module, loaded by a program that may itself have no
# sanitizer in it: both take the sanitizers' shared runtime.
tools/libretro-deps.sh build-libretro-asan/deps
# Where that runtime is: clang 19 (Debian 13) prints a runtime folder that
# is not the one its ASan library is in.
asan=$(clang -print-file-name="libclang_rt.asan-$(uname -m).so")
[ -f "$asan" ] || asan=$(clang -print-file-name=libclang_rt.asan.so)
shared="-shared-libsan -Wl,-rpath,$(dirname "$asan")"
configure build-libretro-asan "${clang[@]}" -DTORVANEL_MACHINE=libretro -DTORVANEL_TESTS=ON \
    -DTORVANEL_FUZZ=ON -DTORVANEL_LIBRETRO_DEPS="$PWD/build-libretro-asan/deps" \
    -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$shared" -DCMAKE_MODULE_LINKER_FLAGS="$shared"
build build-libretro-asan
[ "${1:-}" != --build ] || exit 0

# Leaks count, but for what the system's X, D-Bus and SDL2 libraries keep to
# the end (tests/fuzz/lsan.supp).
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
# Both SDL 1.2 runtimes, the one fetched taken from build/ (tools/sdl12.sh).
tools/sdl12.sh build
for runtime in sdl12-compat sdl12-classic; do
    [ ! -e "build/$runtime" ] || ln -sfn "$PWD/build/$runtime" "build-asan/$runtime"
done
jobs=-j"${TORVANEL_JOBS:-$(nproc)}"
TORVANEL_ALL_RUNTIMES=1 ctest --test-dir build-asan --output-on-failure "$jobs"
# valgrind's memcheck and RetroArch take no sanitized core: the plain build
# runs them.
ctest --test-dir build-libretro-asan --output-on-failure "$jobs" -L 'libretro|fuzz' -E CoreMemcheck
