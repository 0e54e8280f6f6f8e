#!/usr/bin/env bash
# Cross-builds the game and its tests for 32-bit ARM (Debian's armel) in
# build-arm/ and runs the tests there under qemu-arm; also packs the device
# zip once, to keep the package target working.
set -euo pipefail
. "$(dirname "$0")/common.sh"

# armel (the handheld's soft-float ABI) is in Debian's archive only; Ubuntu and
# others have none, so there the ARM half is left out, saying so.
if ! armwanted; then
    os=$( (. /etc/os-release 2>/dev/null && echo "${ID:-unknown}") || echo unknown)
    echo "test-arm: skipped on $os: its archive has no armel packages (TORVANEL_ARM=1 tries anyway)"
    exit 0
fi

# The sysroot brings the armel SDL and GoogleTest.
needpackages "${BUILD_PACKAGES[@]}" "${ARM_PACKAGES[@]}" python3 debian-archive-keyring
tools/armel-sysroot.sh build-arm/sysroot
configure build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/armel-debian.cmake \
    -DTORVANEL_ARMEL_SYSROOT="$PWD/build-arm/sysroot/root" -DTORVANEL_TESTS=ON
build build-arm
build build-arm package-gp2x
ctest --test-dir build-arm --output-on-failure -j"$(nproc)"
