#!/usr/bin/env bash
# Debian 11's compiler for the libretro core, unpacked into DIR/root from
# the archive (tools/sysroot.sh): GCC 10 with glibc 2.31, native for amd64
# or Debian's cross compiler for arm64, armhf and armel. A core built with it asks
# for nothing newer than glibc 2.31, which most handheld firmwares have, and
# carries GCC 10's C++ runtime inside (-static-libstdc++ -static-libgcc); a
# newer GCC's static runtime asks for the C library it was built on. The
# machine's own binutils assemble and link (newer is fine); the compiler's
# own programs run on the machine's libraries, which have the same sonames.
#
# Usage: tools/libretro-toolchain.sh DIR ARCH   (amd64, arm64, armhf or armel)
# Prints nothing but its progress; cmake/libretro-debian11.cmake reads DIR/root.
set -euo pipefail

dir=${1:?usage: tools/libretro-toolchain.sh DIR ARCH}
arch=${2:?usage: tools/libretro-toolchain.sh DIR ARCH}
fail() {
    echo "libretro-toolchain: $1" >&2
    exit 1
}
case $arch in
amd64) triplet=x86_64-linux-gnu cross= ;;
arm64) triplet=aarch64-linux-gnu cross=arm64 ;;
armhf) triplet=arm-linux-gnueabihf cross=armhf ;;
armel) triplet=arm-linux-gnueabi cross=armel ;;
*) fail "no toolchain for $arch (amd64, arm64, armhf or armel)" ;;
esac
command -v "$triplet-as" >/dev/null || command -v as >/dev/null || fail "no $triplet-as"

if [ -z "$cross" ]; then
    # The compiler with its own C library, GoogleTest and libdeflate (the
    # tests' CRC-32): the whole sysroot.
    packages=(gcc-10 g++-10 cpp-10 gcc-10-base libgcc-10-dev libstdc++-10-dev libc6-dev libc6
              linux-libc-dev libcrypt-dev libcrypt1 libgcc-s1 libstdc++6 libgtest-dev libgmock-dev
              libdeflate-dev libdeflate0)
else
    packages=("gcc-10-$triplet" "g++-10-$triplet" "cpp-10-$triplet" "gcc-10-$triplet-base"
              "libgcc-10-dev-$cross-cross" "libstdc++-10-dev-$cross-cross" "libc6-dev-$cross-cross"
              "libc6-$cross-cross" "linux-libc-dev-$cross-cross" "libgcc-s1-$cross-cross"
              "libstdc++6-$cross-cross")
fi
"$(dirname "$0")/sysroot.sh" "$dir" amd64 bullseye --alone "${packages[@]}"
root=$(cd "$dir/root" && pwd)

if [ -n "$cross" ]; then
    # The machine's cross binutils where GCC looks for its own.
    mkdir -p "$root/usr/$triplet/bin"
    for tool in as ld; do
        ln -sfn "$(command -v "$triplet-$tool")" "$root/usr/$triplet/bin/$tool"
    done
    # The C library's link scripts name their libraries by absolute path.
    for script in "$root/usr/$triplet/lib"/lib*.so; do
        if [ -f "$script" ] && [ ! -L "$script" ] && grep -q '^GROUP' "$script"; then
            sed -i "s| /usr/$triplet/| $root/usr/$triplet/|g" "$script"
        fi
    done
fi
# No link-time optimisation here: its compiler is the largest file of all.
find "$root/usr/lib" -name lto1 -delete
gcc=$root/usr/bin/${cross:+$triplet-}gcc-10
[ -x "$gcc" ] || fail "no $gcc in the unpacked packages"
