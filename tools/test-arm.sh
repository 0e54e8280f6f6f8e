#!/usr/bin/env bash
# Cross-builds the game and its tests for 32-bit ARM (Debian's armel) in
# build-arm/ and runs the tests there under qemu-arm; also packs the device
# zip once, to keep the package target working.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh g++-arm-linux-gnueabi qemu-user
tools/armel-sysroot.sh build-arm/sysroot
cmake -S . -B build-arm -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/armel-debian.cmake \
    -DTORVANEL_ARMEL_SYSROOT="$PWD/build-arm/sysroot/root"
cmake --build build-arm -j"$(nproc)"
cmake --build build-arm --target package-gp2x
ctest --test-dir build-arm --output-on-failure -j"$(nproc)"
