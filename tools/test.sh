#!/usr/bin/env bash
# Builds the game and its tests in build/ and runs them all, makes and checks
# the Debian package (build-deb/), builds the web page and runs its tests in
# headless Chromium (build-web/), then runs the same tests cross-built for
# 32-bit ARM under emulation (build-arm/), and builds the libretro core and
# runs its tests (build-libretro/, tools/libretro.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
tools/check-format.sh

needpackages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
tools/sdl12compat.sh build/sdl12-compat
configure build -DTORVANEL_TESTS=ON
build build
ctest --test-dir build --output-on-failure -j"$(nproc)"
tools/package.sh
tools/test-web.sh
tools/test-arm.sh
tools/libretro.sh
