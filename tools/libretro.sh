#!/usr/bin/env bash
# Builds the libretro core, build-libretro/torvanel_libretro.so with its
# info file beside it, and runs its tests: the tests' own frontend plays
# every golden run, the core's symbols, and Debian's RetroArch headless and
# on Xvfb; makes and checks the Debian package (build-libretro-deb/); then
# cross-builds the core and its own tests for 64-bit ARM (arm64), 32-bit ARM
# with hardware floating point (armhf) and the handheld's soft float (armel)
# in build-libretro-ARCH/ (armel: build-libretro-arm/), runs them under
# qemu-user on Debian 11's and Debian 12's C libraries, and packs each core
# but armel's as a Debian package and a zip for firmwares that take cores
# from a folder (build-libretro-dist/); Debian's arm64 RetroArch plays the
# arm64 core under qemu-aarch64 (tools/retroarch-arm64.sh).
#
# Every core but armel's is built with Debian 11's GCC 10 and glibc 2.31
# (tools/libretro-toolchain.sh) and carries its C++ runtime inside, so it
# loads on any glibc since 2.31. Its SDL 1.2 and FreeType are built once
# from Debian's source packages into build-libretro*/deps
# (tools/libretro-deps.sh).
#
#   bash tools/libretro.sh            build and test
#   bash tools/libretro.sh --build    build only (the x86-64 core)
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" "${LIBRETRO_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" \
    debian-archive-keyring
jobs=${TORVANEL_JOBS:-$(nproc)}
version=$(sed -n 's/^project(torvanel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# deflatepc ROOT TRIPLET: Debian 11's libdeflate-dev has no pkg-config file.
deflatepc() {
    local pc=$1/usr/lib/$2/pkgconfig/libdeflate.pc
    [ -f "$pc" ] && return 0
    mkdir -p "${pc%/*}"
    cat >"$pc" <<EOF
libdir=/usr/lib/$2
Name: libdeflate
Description: libdeflate
Version: 1.7
Libs: -L\${libdir} -ldeflate
Cflags: -I/usr/include
EOF
}

# corebuild DIR BASE ARCH TRIPLET [cmake options...]: Debian 11's compiler
# for ARCH in BASE/toolchain, the core's libraries in BASE/deps (BASE is DIR,
# or the tested build a package's build shares them with), the build in DIR.
corebuild() {
    local dir=$1 base=$2 arch=$3 triplet=$4 root
    shift 4
    tools/libretro-toolchain.sh "$base/toolchain" "$arch"
    root=$PWD/$base/toolchain/root
    if [ "$arch" = amd64 ]; then
        deflatepc "$root" "$triplet"
        tools/libretro-deps.sh "$base/deps" "" "$root/usr/bin/gcc-10" "--sysroot=$root"
    else
        tools/libretro-deps.sh "$base/deps" "$triplet" "$root/usr/bin/$triplet-gcc-10"
    fi
    # A toolchain is read on a build's first configure only.
    grep -qs "^CMAKE_CXX_COMPILER:.*$root/" "$dir/CMakeCache.txt" ||
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    configure "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/libretro-debian11.cmake \
        -DTORVANEL_LIBRETRO_TOOLCHAIN="$root" -DTORVANEL_LIBRETRO_TRIPLET="$triplet" \
        -DTORVANEL_MACHINE=libretro -DTORVANEL_LIBRETRO_DEPS="$PWD/$base/deps" "$@"
    build "$dir" >"$dir/build.log" || { cat "$dir/build.log" >&2; exit 1; }
}

corebuild build-libretro build-libretro amd64 x86_64-linux-gnu -DTORVANEL_TESTS=ON
[ "${1:-}" != --build ] || exit 0
ctest --test-dir build-libretro --output-on-failure -j"$jobs"

# The Debian package, built as Debian builds its packages, and where its
# files go: the core where Debian's RetroArch looks for cores, its info file
# where it looks for theirs. Then a zip of the same core, info file and
# licences. debpackage DIR BASE ARCH TRIPLET [cmake options...]
dist=build-libretro-dist
mkdir -p "$dist"
debpackage() {
    local dir=$1 base=$2 arch=$3 triplet=$4 deb contents path status report unpacked
    shift 4
    flags() { DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
    corebuild "$dir" "$base" "$arch" "$triplet" -DTORVANEL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_INSTALL_LIBDIR="lib/$triplet" \
        -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
        -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)" -DTORVANEL_LIBRETRO_DEB_ARCH="$arch" "$@"
    rm -f "$dir"/libretro-torvanel_*.deb
    (cd "$dir" && cpack -G DEB >cpack.log) || { cat "$dir/cpack.log" >&2; exit 1; }
    deb=$dir/libretro-torvanel_${version}_$arch.deb
    [ -f "$deb" ] || { echo "libretro: cpack made no $deb" >&2; exit 1; }
    contents=$(dpkg-deb --contents "$deb")
    for path in "./usr/lib/$triplet/libretro/torvanel_libretro.so" \
        ./usr/share/libretro/info/torvanel_libretro.info ./usr/share/doc/libretro-torvanel/copyright \
        ./usr/share/doc/libretro-torvanel/torvanel.ttf.copyright \
        ./usr/share/doc/libretro-torvanel/SDL.copyright \
        ./usr/share/doc/libretro-torvanel/FreeType.copyright \
        ./usr/share/lintian/overrides/libretro-torvanel; do
        grep -q " $path\$" <<<"$contents" || { echo "libretro: no $path in $deb" >&2; exit 1; }
    done
    status=0
    report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
    grep -v "running with root privileges" <<<"$report" || true
    [ $status -eq 0 ] || { echo "libretro: lintian found errors or warnings in $deb (above)" >&2; exit 1; }
    unpacked=$dir/unpacked
    rm -rf "$unpacked"
    dpkg-deb -x "$deb" "$unpacked"
    sh tests/libretro/symbols_test.sh "$triplet-nm" "$unpacked/usr/lib/$triplet/libretro/torvanel_libretro.so" \
        "$triplet-objdump" >"$dir/symbols.log" || { cat "$dir/symbols.log" >&2; exit 1; }
    # The zip: what a firmware's core folder and info folder take.
    local zip=$dist/torvanel_libretro-${version}-$arch.zip files=$dir/zip
    rm -rf "$files" "$zip"
    mkdir -p "$files/licences"
    cp "$unpacked/usr/lib/$triplet/libretro/torvanel_libretro.so" \
        "$unpacked/usr/share/libretro/info/torvanel_libretro.info" "$files/"
    cp "$unpacked"/usr/share/doc/libretro-torvanel/*copyright* \
        "$unpacked"/usr/share/doc/libretro-torvanel/*.txt "$files/licences/"
    (cd "$files" && python3 -m zipfile -c "$OLDPWD/$zip" torvanel_libretro.so torvanel_libretro.info licences)
    cp "$deb" "$dist/"
    echo "libretro: $deb and $zip are fine"
}
debpackage build-libretro-deb build-libretro amd64 x86_64-linux-gnu
# `cmake --install` puts the same files in the same places.
triplet=x86_64-linux-gnu
staged=build-libretro-deb/staged
rm -rf "$staged"
DESTDIR="$PWD/$staged" cmake --install build-libretro-deb >/dev/null
for path in "usr/lib/$triplet/libretro/torvanel_libretro.so" usr/share/libretro/info/torvanel_libretro.info; do
    [ -f "$staged/$path" ] || { echo "libretro: cmake --install left no /$path" >&2; exit 1; }
done
unpacked=build-libretro-deb/unpacked
python3 tests/libretro/retroarch_test.py installed --core "$PWD/$unpacked/usr/lib/$triplet/libretro" \
    --info "$PWD/$unpacked/usr/share/libretro/info" --corerun build-libretro/tests/libretro/corerun \
    --padscript build-libretro/tests/libretro/padscript --replays tests/replays

# The cores for ARM, their tests under qemu-user. Only Debian's archive has
# every ARM architecture's packages.
if ! armwanted; then
    echo "libretro: ARM skipped: only Debian's archive has armel (TORVANEL_ARM=1 tries anyway)"
    exit 0
fi
needpackages "${ARM_PACKAGES[@]}"
for target in arm64:aarch64-linux-gnu armhf:arm-linux-gnueabihf; do
    arch=${target%%:*} triplet=${target#*:}
    dir=build-libretro-$arch
    # Debian 11's libraries to build the tests against and run them on, and
    # Debian 12's to run the same programs on.
    tools/sysroot.sh "$dir/bullseye" "$arch" bullseye libc6-dev libstdc++6 libgcc-s1 libgtest-dev \
        libgmock-dev libdeflate-dev
    deflatepc "$PWD/$dir/bullseye/root" "$triplet"
    tools/sysroot.sh "$dir/bookworm" "$arch" bookworm libc6 libstdc++6 libgcc-s1 libdeflate0
    corebuild "$dir" "$dir" "$arch" "$triplet" -DTORVANEL_TESTS=ON \
        -DTORVANEL_LIBRETRO_SYSROOT="$PWD/$dir/bullseye/root" \
        -DTORVANEL_LIBRETRO_RUNTIMES="$PWD/$dir/bookworm/root"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
    debpackage "$dir-deb" "$dir" "$arch" "$triplet"
done
# Debian's own arm64 RetroArch plays the arm64 core under qemu-aarch64.
tools/retroarch-arm64.sh

# The handheld's own ABI (armel, soft float), which Debian 11's archive
# no longer carries: Debian 12's cross compiler and armel packages
# (tools/armel-sysroot.sh), so this core needs Debian 12's glibc.
tools/armel-sysroot.sh build-arm/sysroot
tools/libretro-deps.sh build-libretro-arm/deps arm-linux-gnueabi
configure build-libretro-arm -DCMAKE_TOOLCHAIN_FILE=cmake/armel-debian.cmake \
    -DTORVANEL_ARMEL_SYSROOT="$PWD/build-arm/sysroot/root" -DTORVANEL_MACHINE=libretro \
    -DTORVANEL_TESTS=ON
build build-libretro-arm
ctest --test-dir build-libretro-arm --output-on-failure -j"$jobs"
echo "libretro: every core is fine; packages and zips in $dist/"
