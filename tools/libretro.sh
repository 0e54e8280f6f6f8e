#!/usr/bin/env bash
# Builds the libretro core, build-libretro/torvanel_libretro.so with its
# info file beside it, and runs its tests: the tests' own frontend plays
# every golden run, the core's symbols, and Debian's RetroArch headless and
# on Xvfb. Its SDL 1.2 and FreeType are built once from Debian's source
# packages into build-libretro/deps (tools/libretro-deps.sh).
#
#   bash tools/libretro.sh            build and test
#   bash tools/libretro.sh --build    build only
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" "${LIBRETRO_PACKAGES[@]}"
tools/libretro-deps.sh build-libretro/deps
configure build-libretro -DTORVANEL_MACHINE=libretro -DTORVANEL_TESTS=ON
build build-libretro
[ "${1:-}" != --build ] || exit 0
ctest --test-dir build-libretro --output-on-failure -j"${TORVANEL_JOBS:-$(nproc)}"
