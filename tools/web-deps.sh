#!/usr/bin/env bash
# Builds the libraries the web page links, from Debian's own source packages:
# SDL 1.2 (software surfaces and blitters, the dummy video driver), SDL_ttf 2.0,
# FreeType and libdeflate (the pictures' CRC-32), as static WebAssembly libraries in DIR/prefix, with their
# licences in DIR/licences. Emscripten's own "SDL" is a JavaScript imitation
# whose pixels and fonts differ from the real thing, so it is not used.
#
# The host's apt set-up is left alone: apt runs with its own state and lists
# inside DIR/.apt, on Debian 12's archive whatever the machine runs
# (bookwormapt, tools/common.sh). The sources are the versions the desktop
# links where the archive has them (on Debian 12), else Debian 12's newest,
# so the page draws the same glyphs as the desktop.
#
# Usage: tools/web-deps.sh DIR   (a second run is a no-op once built)
#        tools/web-deps.sh --sources DIR   only fetches and unpacks the
#        sources into DIR/src (tools/libretro-deps.sh builds them natively)
set -euo pipefail

sourcesonly=0
if [ "${1:-}" = --sources ]; then
    sourcesonly=1
    shift
fi
dir=${1:?usage: tools/web-deps.sh [--sources] DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
prefix="$dir/prefix"
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

# Source package and the host's binary package whose version it should match.
sources=(libsdl1.2:libsdl1.2debian freetype:libfreetype6 libdeflate:libdeflate0)
# SDL's build takes src/web/sdlfill.h first: a change to it builds anew.
fill=$(cd "$(dirname "$0")/../src/web" && pwd)/sdlfill.h
stamp="web-deps 5: ${sources[*]} $(cksum <"$fill")"
if [ "$sourcesonly" = 0 ] && [ -f "$dir/.done" ] && [ "$(cat "$dir/.done")" = "$stamp" ] &&
    [ -f "$prefix/lib/libSDL.a" ] && [ -f "$prefix/include/SDL/SDL_ttf.h" ] &&
    [ -f "$prefix/lib/libfreetype.a" ] && [ -f "$prefix/lib/libdeflate.a" ] &&
    [ -n "$(ls -A "$dir/sources" 2>/dev/null)" ]; then
    exit 0
fi

fail() {
    echo "web-deps: $1" >&2
    exit 1
}
tools=(dpkg-source)
[ "$sourcesonly" = 1 ] || tools+=(emcc emconfigure emcmake emmake)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool not found (tools/test-web.sh installs it)"
done
# Emscripten's tools need Debian's JavaScript modules when node is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

apt="$dir/.apt"
rm -rf "$dir/src" "$dir/build" "$prefix" "$dir/licences" "$dir/sources"
mkdir -p "$dir/src" "$dir/build" "$prefix" "$dir/licences" "$dir/sources"
. "$(dirname "$0")/common.sh"
echo "web-deps: fetching ${sources[*]%%:*} into $dir/src"
bookwormapt "$apt" "deb deb-src" ||
    fail "apt-get update for Debian 12's sources failed (see $apt/update.log)"
opts=("${BOOKWORM_APT[@]}")
for pair in "${sources[@]}"; do
    src=${pair%%:*}
    bin=${pair##*:}
    want=$src
    version=$(dpkg-query -W -f='${source:Version}' "$bin" 2>/dev/null || true)
    if [ -n "$version" ] &&
        apt-get "${opts[@]}" source --only-source --print-uris "$src=$version" >/dev/null 2>&1; then
        want="$src=$version"
    fi
    (cd "$dir/src" && apt-get "${opts[@]}" source --only-source "$want") >"$apt/source-$src.log" 2>&1 ||
        fail "cannot fetch the source of $want (see $apt/source-$src.log)"
done
if [ "$sourcesonly" = 1 ]; then
    echo "web-deps: sources ready in $dir/src"
    exit 0
fi

tree() {
    local found=("$dir/src/$1"-*/)
    [ -d "${found[0]}" ] || fail "no unpacked source for $1 in $dir/src"
    echo "${found[0]%/}"
}
sdl=$(tree libsdl1.2)
ft=$(tree freetype)
deflate=$(tree libdeflate)
ftsrc=$ft
[ -f "$ftsrc/CMakeLists.txt" ] || ftsrc=$(dirname "$(ls "$ft"/*/CMakeLists.txt | head -n1)")

log="$dir/build"
# Every browser of today runs WebAssembly's SIMD and bulk memory: loops over
# pixels are vectorised and copies are one instruction, not a call out.
flags="-O2 -msimd128 -mbulk-memory"

echo "web-deps: building FreeType"
(
    emcmake cmake -S "$ftsrc" -B "$dir/build/freetype" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
        cmake --build "$dir/build/freetype" -j"$jobs" && cmake --install "$dir/build/freetype"
) >"$log/freetype.log" 2>&1 || fail "FreeType did not build (see $log/freetype.log)"

# Only what the game uses: video through the dummy driver (the page shows
# the surface itself), no threads, audio, cdrom or shared objects. A plain
# GNU host (not Linux) makes configure take the dummy joystick, which finds
# no pad: the page reads the browser's pads itself.
# Its fill of 32-bit words is given as a loop the compiler vectorises
# (src/web/sdlfill.h).
echo "web-deps: building SDL 1.2"
(
    mkdir -p "$dir/build/sdl" && cd "$dir/build/sdl" &&
        CFLAGS="$flags -include $fill" emconfigure "$sdl/configure" --host=i686-pc-gnu --prefix="$prefix" \
            --disable-shared --enable-static --disable-audio --disable-cdrom --disable-threads \
            --disable-pthreads --disable-loadso --disable-assembly \
            --disable-video-x11 --disable-video-dga --disable-video-fbcon --disable-video-directfb \
            --disable-video-ps2gs --disable-video-ps3 --disable-video-svga --disable-video-vgl \
            --disable-video-wscons --disable-video-xbios --disable-video-gem \
            --disable-video-opengl --disable-video-aalib --disable-video-caca \
            --disable-video-ggi --disable-video-qtopia --disable-video-picogui \
            --disable-input-events --disable-input-tslib --disable-rpath --disable-esd \
            --disable-pulseaudio --disable-arts --disable-nas --disable-alsa --disable-oss \
            --enable-video-dummy &&
        emmake make -j"$jobs" && emmake make install
) >"$log/sdl.log" 2>&1 || fail "SDL 1.2 did not build (see $log/sdl.log)"

# Its plain C code: the library alone, no programs.
echo "web-deps: building libdeflate"
(
    emmake make -C "$deflate" -j"$jobs" CC=emcc AR=emar CFLAGS="$flags" libdeflate.a &&
        cp "$deflate/libdeflate.a" "$prefix/lib/" && cp "$deflate/libdeflate.h" "$prefix/include/"
) >"$log/libdeflate.log" 2>&1 || fail "libdeflate did not build (see $log/libdeflate.log)"

# SDL_ttf's source tarball is not served by the archive (its .dsc is, the
# .orig.tar.gz and .debian.tar.xz give 404), so the page renders text with
# a stand-in of its own (src/standins/ttf.cpp) on the real FreeType, behind
# Debian's own SDL_ttf.h from the binary package.
echo "web-deps: taking SDL_ttf.h from libsdl-ttf2.0-dev"
(cd "$apt/cache/archives" && apt-get "${opts[@]}" download libsdl-ttf2.0-dev) >"$apt/download.log" 2>&1 ||
    fail "cannot fetch libsdl-ttf2.0-dev (see $apt/download.log)"
mkdir -p "$dir/build/ttf"
dpkg-deb -x "$apt"/cache/archives/libsdl-ttf2.0-dev_*.deb "$dir/build/ttf" ||
    fail "cannot unpack libsdl-ttf2.0-dev"
cp "$dir/build/ttf/usr/include/SDL/SDL_ttf.h" "$prefix/include/SDL/" ||
    fail "no SDL_ttf.h in libsdl-ttf2.0-dev"

# What the page ships beside itself: each library's copyright and licence.
for pair in SDL:"$sdl" FreeType:"$ft" libdeflate:"$deflate"; do
    name=${pair%%:*}
    tree=${pair#*:}
    cp "$tree/debian/copyright" "$dir/licences/$name.copyright"
done
cp "$ft/docs/FTL.TXT" "$dir/licences/FreeType.FTL.txt" 2>/dev/null ||
    cp "$ftsrc/docs/FTL.TXT" "$dir/licences/FreeType.FTL.txt"
cp "$sdl/COPYING" "$dir/licences/SDL.COPYING.txt"
cp "$deflate/COPYING" "$dir/licences/libdeflate.COPYING.txt"
cp "$dir/build/ttf/usr/share/doc/libsdl-ttf2.0-dev/copyright" "$dir/licences/SDL_ttf.h.copyright"
# SDL is linked in statically under the LGPL: its complete source goes with
# the page, from the same place, exactly as it was built (FreeType's too).
find "$dir/src" -maxdepth 1 -type f \( -name '*.dsc' -o -name '*.tar.*' \) \
    -exec cp {} "$dir/sources/" \;
[ -n "$(ls "$dir/sources"/libsdl1.2_*.dsc 2>/dev/null)" ] || fail "no source package of SDL 1.2 kept"

rm -rf "$apt/cache/archives" "$dir/build"
echo "$stamp" >"$dir/.done"
echo "web-deps: ready in $prefix"
