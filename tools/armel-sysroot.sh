#!/usr/bin/env bash
# Makes a small armel (32-bit ARM, soft float) sysroot from Debian's packages:
# SDL 1.2, SDL_ttf, libdeflate and GoogleTest to cross-build against, and every library
# they need at run time so qemu-arm can run the results.
#
# The host is left alone: apt runs with its own state and cache inside the
# sysroot's folder (no `dpkg --add-architecture`, nothing installed), and
# the packages are only unpacked. Multi-arch installs on the host can be
# refused whenever the host's own amd64 libraries lag behind the archive;
# this cannot. The packages are Debian 12's whatever the machine runs
# (bookwormapt, tools/common.sh): its SDL 1.2 is the classic one, the
# handheld's kind, where Debian 13's is sdl12-compat. The C and C++
# libraries the programs run on are the cross compiler's own, the ones they
# are linked against (Debian 12's libraries run on those of later releases).
#
# Usage: tools/armel-sysroot.sh DIR   (a second run with the same list is a no-op)
set -euo pipefail

dir=${1:?usage: tools/armel-sysroot.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# Unpacked with their run-time dependencies.
runtime=(libc6 libstdc++6 libgcc-s1 libsdl1.2debian libsdl-ttf2.0-0 libdeflate0)
# Unpacked alone: only their headers, link names and static libraries count.
devel=(libsdl1.2-dev libsdl-ttf2.0-dev libdeflate-dev libgtest-dev)

want="bookworm, the compiler's C library: ${runtime[*]} | ${devel[*]}"
if [ -f "$dir/.done" ] && [ "$(cat "$dir/.done")" = "$want" ] && [ -e "$dir/root/lib/ld-linux.so.3" ]; then
    exit 0
fi

apt="$dir/.apt"
rm -rf "$dir/root"
mkdir -p "$dir/root"

fail() {
    echo "armel-sysroot: $1" >&2
    exit 1
}
cross=/usr/arm-linux-gnueabi/lib
[ -e "$cross/ld-linux.so.3" ] || fail "no $cross/ld-linux.so.3 (g++-arm-linux-gnueabi brings it)"

. "$(dirname "$0")/common.sh"
echo "armel-sysroot: fetching packages into $dir"
bookwormapt "$apt" deb -o APT::Architecture=armel -o APT::Architectures::=armel ||
    fail "apt-get update for armel failed (see $apt/update.log)"
opts=("${BOOKWORM_APT[@]}" -o APT::Architecture=armel -o APT::Architectures::=armel)
apt-get "${opts[@]}" install --download-only -y --no-install-recommends "${runtime[@]}" \
    >"$apt/install.log" 2>&1 || fail "cannot fetch ${runtime[*]} for armel (see $apt/install.log)"
(cd "$apt/cache/archives" && apt-get "${opts[@]}" download "${devel[@]}") \
    >"$apt/download.log" 2>&1 || fail "cannot fetch ${devel[*]} for armel (see $apt/download.log)"

for deb in "$apt/cache/archives"/*.deb; do
    dpkg-deb -x "$deb" "$dir/root" || fail "cannot unpack $deb"
done
# The compiler's own C and C++ libraries in place of Debian 12's.
for lib in "$cross"/*.so.[0-9]*; do
    name=$(basename "$lib")
    rm -f "$dir/root/lib/arm-linux-gnueabi/$name" "$dir/root/usr/lib/arm-linux-gnueabi/$name"
    cp -L "$lib" "$dir/root/lib/arm-linux-gnueabi/$name"
done
ln -sf arm-linux-gnueabi/ld-linux.so.3 "$dir/root/lib/ld-linux.so.3"
[ -e "$dir/root/lib/ld-linux.so.3" ] || fail "no armel loader in the unpacked packages"
[ -e "$dir/root/usr/include/SDL/SDL.h" ] || fail "no SDL headers in the unpacked packages"

rm -rf "$apt/cache/archives"
echo "$want" >"$dir/.done"
echo "armel-sysroot: ready in $dir/root"
