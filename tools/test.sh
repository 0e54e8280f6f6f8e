#!/usr/bin/env bash
# Builds the game and its tests in build/ and runs them all, on both SDL 1.2
# runtimes (tools/sdl12.sh fetches the one the system lacks), makes and
# checks the Debian package (build-deb/), builds the web page and runs its
# tests in headless Chromium (build-web/), runs the same tests cross-built
# for 32-bit ARM under emulation (build-arm/), then builds the libretro core
# and runs its tests (build-libretro/, tools/libretro.sh).
#
# TORVANEL_NATIVE_ONLY=1 stops after the package: no web page, no cross
# builds (for an emulated machine, where Chromium and emscripten crawl).
set -euo pipefail
. "$(dirname "$0")/common.sh"

# Everything this needs, asked for at once.
native=${TORVANEL_NATIVE_ONLY:-}
wanted=("${FORMAT_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}")
[ "$native" = 1 ] || wanted+=("${WEB_PACKAGES[@]}" "${LIBRETRO_PACKAGES[@]}")
if [ "$native" != 1 ] && armwanted; then
    wanted+=("${ARM_PACKAGES[@]}")
fi
needpackages "${wanted[@]}"
tools/check-format.sh
tools/sdl12.sh build
configure build -DTORVANEL_TESTS=ON
build build
# Here no test may be skipped for want of a runtime.
TORVANEL_ALL_RUNTIMES=1 ctest --test-dir build --output-on-failure -j"$(nproc)"
tools/package.sh
if [ "$native" = 1 ]; then
    echo "test: TORVANEL_NATIVE_ONLY=1: the web page, ARM and the libretro core left out"
    exit 0
fi
tools/test-web.sh
tools/test-arm.sh
tools/libretro.sh
