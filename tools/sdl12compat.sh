#!/usr/bin/env bash
# Puts sdl12-compat (SDL 1.2 on top of SDL2) into DIR, to be loaded in place
# of the classic SDL 1.2 through LD_LIBRARY_PATH. The two SDL 1.2 packages
# conflict, so this one is fetched with apt and unpacked, never installed.
# Usage: tools/sdl12compat.sh DIR
set -euo pipefail
dir=${1:?usage: tools/sdl12compat.sh DIR}
[ -e "$dir/libSDL-1.2.so.0" ] && exit 0
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

. "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if ! apt-get download libsdl1.2-compat >/dev/null 2>&1; then
    # A fresh machine may have no package lists yet.
    asroot apt-get update >/dev/null || true
    apt-get download libsdl1.2-compat >/dev/null 2>&1 ||
        { echo "sdl12compat: apt-get download libsdl1.2-compat failed" >&2; exit 1; }
fi
dpkg-deb -x libsdl1.2-compat_*.deb root
lib=$(find root -name 'libSDL-1.2.so.0' | head -n1)
[ -n "$lib" ] || { echo "sdl12compat: no libSDL-1.2.so.0 in the package" >&2; exit 1; }
cp -a "$(dirname "$lib")"/libSDL-1.2.so* "$dir"/
cp root/usr/share/doc/libsdl1.2-compat/copyright "$dir"/copyright 2>/dev/null || true
echo "sdl12-compat $(dpkg-deb -f libsdl1.2-compat_*.deb Version) in $dir"
