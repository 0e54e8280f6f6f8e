#!/usr/bin/env bash
# Puts the SDL 1.2 runtime the system does not have into BUILD, to be loaded
# in place of the system's through LD_LIBRARY_PATH: sdl12-compat (SDL 1.2 on
# top of SDL2) into BUILD/sdl12-compat where the system's libsdl1.2debian is
# the classic SDL 1.2 (Debian 12), the classic SDL 1.2.15 into
# BUILD/sdl12-classic where it is sdl12-compat (Debian 13). Both come from
# Debian 12's archive in one pinned version each, through an apt of their own
# (bookwormapt, tools/common.sh); the two conflict, so the one fetched is
# unpacked there, never installed. A second run is a no-op.
# Usage: tools/sdl12.sh BUILD
set -euo pipefail
build=${1:?usage: tools/sdl12.sh BUILD}
mkdir -p "$build"
build=$(cd "$build" && pwd)
. "$(dirname "$0")/common.sh"

fail() {
    echo "sdl12: $1" >&2
    exit 1
}
system=$(dpkg-query -W -f='${source:Package}' libsdl1.2debian 2>/dev/null || true)
case "$system" in
libsdl1.2) name=sdl12-compat package=libsdl1.2-compat version=1.2.60-1 ;;
sdl12-compat) name=sdl12-classic package=libsdl1.2debian version=1.2.15+dfsg2-8 ;;
*) fail "libsdl1.2debian is not installed (tools/test.sh installs it)" ;;
esac
dir=$build/$name
stamp="$package $version"
if [ -e "$dir/libSDL-1.2.so.0" ] && [ "$(cat "$dir/.done" 2>/dev/null)" = "$stamp" ]; then
    exit 0
fi
rm -rf "$dir"
mkdir -p "$dir"
apt=$dir/.apt
bookwormapt "$apt" deb || fail "apt-get update for Debian 12 failed (see $apt/update.log)"
(cd "$apt/cache/archives" && apt-get "${BOOKWORM_APT[@]}" download "$package=$version") \
    >"$apt/download.log" 2>&1 || fail "cannot fetch $package $version (see $apt/download.log)"
root=$apt/root
dpkg-deb -x "$apt"/cache/archives/"${package}"_*.deb "$root" || fail "cannot unpack $package"
lib=$(find "$root" -name 'libSDL-1.2.so.0' | head -n1)
[ -n "$lib" ] || fail "no libSDL-1.2.so.0 in $package"
cp -a "$(dirname "$lib")"/libSDL-1.2.so* "$dir"/
cp "$root/usr/share/doc/$package/copyright" "$dir"/copyright 2>/dev/null || true
rm -rf "$apt/cache/archives" "$root"
# The libraries it needs must be the system's own.
missing=$(ldd "$dir/libSDL-1.2.so.0" | awk '/not found/ { print $1 }' | tr '\n' ' ')
[ -z "$missing" ] || fail "$package needs ${missing% }, which this system does not have"
echo "$stamp" >"$dir/.done"
echo "sdl12: $package $version in $dir"
