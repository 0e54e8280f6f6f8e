#!/usr/bin/env bash
# Builds the libretro core, build-libretro/torvanel_libretro.so with its
# info file beside it, and runs its tests: the tests' own frontend plays
# every golden run, the core's symbols, and Debian's RetroArch headless and
# on Xvfb; makes and checks the Debian package (build-libretro-deb/); and
# cross-builds the core and its own tests for 32-bit ARM (build-libretro-arm/)
# to run them under qemu-arm, on Debian (see tools/test-arm.sh). Its SDL 1.2
# and FreeType are built once from Debian's source packages into
# build-libretro*/deps (tools/libretro-deps.sh).
#
#   bash tools/libretro.sh            build and test
#   bash tools/libretro.sh --build    build only
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" "${LIBRETRO_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
tools/libretro-deps.sh build-libretro/deps
configure build-libretro -DTORVANEL_MACHINE=libretro -DTORVANEL_TESTS=ON
build build-libretro
[ "${1:-}" != --build ] || exit 0
ctest --test-dir build-libretro --output-on-failure -j"${TORVANEL_JOBS:-$(nproc)}"

# The Debian package, built as Debian builds its packages, and where its
# files go: the core where Debian's RetroArch looks for cores, its info file
# where it looks for theirs. RetroArch then loads it by its name from the
# unpacked package's folders.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
configure build-libretro-deb -DTORVANEL_MACHINE=libretro -DTORVANEL_TESTS=OFF \
    -DTORVANEL_LIBRETRO_DEPS="$PWD/build-libretro/deps" -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)"
build build-libretro-deb >/dev/null
rm -f build-libretro-deb/libretro-torvanel_*.deb
(cd build-libretro-deb && cpack -G DEB >cpack.log) || { cat build-libretro-deb/cpack.log >&2; exit 1; }
deb=$(ls build-libretro-deb/libretro-torvanel_*_*.deb)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
contents=$(dpkg-deb --contents "$deb")
for path in "./usr/lib/$triplet/libretro/torvanel_libretro.so" \
    ./usr/share/libretro/info/torvanel_libretro.info ./usr/share/doc/libretro-torvanel/copyright \
    ./usr/share/doc/libretro-torvanel/torvanel.ttf.copyright \
    ./usr/share/doc/libretro-torvanel/SDL.copyright \
    ./usr/share/doc/libretro-torvanel/FreeType.copyright; do
    grep -q " $path\$" <<<"$contents" || { echo "libretro: no $path in $deb" >&2; exit 1; }
done
# The core carries its own SDL 1.2 and FreeType (with FreeType's own zlib)
# on purpose: the frontend links SDL 2 and FreeType of its own.
status=0
report=$(lintian --display-info --fail-on error,warning --suppress-tags embedded-library "$deb" 2>&1) ||
    status=$?
grep -v "running with root privileges" <<<"$report" || true
[ $status -eq 0 ] || { echo "libretro: lintian found errors or warnings (above)" >&2; exit 1; }
# `cmake --install` puts the same files in the same places.
staged=build-libretro-deb/staged
rm -rf "$staged"
DESTDIR="$PWD/$staged" cmake --install build-libretro-deb >/dev/null
for path in "usr/lib/$triplet/libretro/torvanel_libretro.so" usr/share/libretro/info/torvanel_libretro.info; do
    [ -f "$staged/$path" ] || { echo "libretro: cmake --install left no /$path" >&2; exit 1; }
done
unpacked=build-libretro-deb/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
python3 tests/libretro/retroarch_test.py installed --core "$PWD/$unpacked/usr/lib/$triplet/libretro" \
    --info "$PWD/$unpacked/usr/share/libretro/info" --corerun build-libretro/tests/libretro/corerun \
    --padscript build-libretro/tests/libretro/padscript --replays tests/replays
echo "libretro: $deb is fine"

# The core on 32-bit ARM (armel), its tests under qemu-arm: the same pictures
# there. Only Debian's archive has armel packages.
os=$( (. /etc/os-release 2>/dev/null && echo "${ID:-unknown}") || echo unknown)
if [ "$os" != debian ] && [ "${TORVANEL_ARM:-}" != 1 ]; then
    echo "libretro: ARM skipped on $os: its archive has no armel packages (TORVANEL_ARM=1 tries anyway)"
    exit 0
fi
needpackages g++-arm-linux-gnueabi qemu-user
tools/armel-sysroot.sh build-arm/sysroot
tools/libretro-deps.sh build-libretro-arm/deps arm-linux-gnueabi
configure build-libretro-arm -DCMAKE_TOOLCHAIN_FILE=cmake/armel-debian.cmake \
    -DTORVANEL_ARMEL_SYSROOT="$PWD/build-arm/sysroot/root" -DTORVANEL_MACHINE=libretro \
    -DTORVANEL_TESTS=ON
build build-libretro-arm
ctest --test-dir build-libretro-arm --output-on-failure -j"${TORVANEL_JOBS:-$(nproc)}"
