#!/usr/bin/env bash
# Builds the libraries the libretro core carries inside itself, from the same
# Debian source packages as the web page's (tools/web-deps.sh fetches them):
# SDL 1.2 (software surfaces and blitters, the dummy video driver, the dummy
# joystick) and FreeType, as static position-independent libraries in
# DIR/prefix, with their licences in DIR/licences. SDL_ttf's part the game
# uses is src/standins/ttf.cpp, behind Debian's own SDL_ttf.h.
#
# The core lives inside a frontend's process, which may have SDL 2, its own
# signal handlers and its own environment, so these keep out of all of them:
# no signal handlers (no parachute, no SIGINT/SIGTERM to quit events), no
# threads, no devices opened, and none of the process's environment
# (SDL_VIDEODRIVER and FREETYPE_PROPERTIES are the frontend's): their getenv
# is the core's torvanel_getenv, which names the dummy video driver alone.
#
# Usage: tools/libretro-deps.sh DIR [TRIPLET [CC [CFLAGS]]]   TRIPLET
#        cross-builds, with TRIPLET-gcc (arm-linux-gnueabi) or CC, which
#        may be another native compiler too (with TRIPLET empty); CFLAGS
#        come first (--sysroot=...). A second run is a no-op once built.
set -euo pipefail

dir=${1:?usage: tools/libretro-deps.sh DIR [TRIPLET [CC [CFLAGS]]]}
triplet=${2:-}
cc=${3:-}
extra=${4:-}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
prefix="$dir/prefix"
jobs=${TORVANEL_JOBS:-$(nproc)}
[ "$jobs" -le 6 ] || jobs=6

stamp="libretro-deps 3: ${triplet:-native} ${cc:-gcc} $extra"
if [ -f "$dir/.done" ] && [ "$(cat "$dir/.done")" = "$stamp" ] &&
    [ -f "$prefix/lib/libSDL.a" ] && [ -f "$prefix/lib/libfreetype.a" ] &&
    [ -f "$prefix/include/SDL/SDL_ttf.h" ]; then
    exit 0
fi

fail() {
    echo "libretro-deps: $1" >&2
    exit 1
}
[ -n "$cc" ] || cc=${triplet:+$triplet-}gcc
command -v "$cc" >/dev/null || fail "$cc not found"
[ -f /usr/include/SDL/SDL_ttf.h ] || fail "no /usr/include/SDL/SDL_ttf.h (install libsdl-ttf2.0-dev)"

rm -rf "$dir/build" "$prefix" "$dir/licences"
mkdir -p "$dir/build" "$prefix/include/SDL" "$dir/licences"
tools/web-deps.sh --sources "$dir/sources"
tree() {
    local found=("$dir/sources/src/$1"-*/)
    [ -d "${found[0]}" ] || fail "no unpacked source for $1 in $dir/sources/src"
    echo "${found[0]%/}"
}
sdl=$(tree libsdl1.2)
ft=$(tree freetype)

log="$dir/build"
flags="-O2 -fPIC -fvisibility=hidden -Dgetenv=torvanel_getenv"

# No gzip fonts, so none of FreeType's own copy of zlib inside the core.
sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$ft/include/freetype/config/ftoption.h"
echo "libretro-deps: building FreeType (${triplet:-native})"
cross=(-DCMAKE_C_COMPILER="$cc")
[ -z "$triplet" ] || cross+=(-DCMAKE_SYSTEM_NAME=Linux)
(
    cmake -S "$ft" -B "$dir/build/freetype" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS="$extra" -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
        -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
        cmake --build "$dir/build/freetype" -j"$jobs" && cmake --install "$dir/build/freetype"
) >"$log/freetype.log" 2>&1 || fail "FreeType did not build (see $log/freetype.log)"

# As for the web page: a plain GNU host (not Linux) gives the dummy joystick,
# which opens no device; the core reads the frontend's pad itself. Without
# signal.h it installs no handlers; getenv is there (as torvanel_getenv,
# which configure's own link test cannot find), putenv is not.
echo "libretro-deps: building SDL 1.2 (${triplet:-native})"
# SDL 1.2's config.sub (2009) predates aarch64; FreeType's is newer, as
# Debian's own build refreshes it.
cp "$ft/builds/unix/config.sub" "$sdl/build-scripts/config.sub"
cpu=$("$cc" -dumpmachine)
cpu=${cpu%%-*}
(
    mkdir -p "$dir/build/sdl" && cd "$dir/build/sdl" &&
        CC="$cc" CFLAGS="$extra $flags" ac_cv_func_getenv=yes ac_cv_func_putenv=no \
            ac_cv_func_unsetenv=no ac_cv_header_signal_h=no ac_cv_func_sigaction=no \
            "$sdl/configure" --build="$(gcc -dumpmachine)" --host="$cpu-pc-gnu" \
            --prefix="$prefix" --disable-shared --enable-static --with-pic --disable-audio \
            --disable-cdrom --disable-threads --disable-pthreads --disable-loadso \
            --disable-assembly --disable-video-x11 --disable-video-dga --disable-video-fbcon \
            --disable-video-directfb --disable-video-ps2gs --disable-video-ps3 \
            --disable-video-svga --disable-video-vgl --disable-video-wscons --disable-video-xbios \
            --disable-video-gem --disable-video-opengl --disable-video-aalib --disable-video-caca \
            --disable-video-ggi --disable-video-qtopia --disable-video-picogui \
            --disable-input-events --disable-input-tslib --disable-rpath --disable-esd \
            --disable-pulseaudio --disable-arts --disable-nas --disable-alsa --disable-oss \
            --enable-video-dummy &&
        make -j"$jobs" && make install
) >"$log/sdl.log" 2>&1 || fail "SDL 1.2 did not build (see $log/sdl.log)"
config="$prefix/include/SDL/SDL_config.h"
grep -q '^#define SDL_JOYSTICK_DUMMY' "$config" || fail "SDL 1.2 did not take the dummy joystick"
for lib in libSDL.a libfreetype.a; do
    ! nm -u "$prefix/lib/$lib" | grep -qw getenv || fail "$lib reads the process's environment"
done
! grep -q -E '^#define HAVE_(SIGNAL_H|SIGACTION)' "$config" || fail "SDL 1.2 took signal handlers"

# Debian's own SDL_ttf.h (libsdl-ttf2.0-dev): the same on every architecture.
cp /usr/include/SDL/SDL_ttf.h "$prefix/include/SDL/"

for pair in SDL:"$sdl" FreeType:"$ft"; do
    cp "${pair#*:}/debian/copyright" "$dir/licences/${pair%%:*}.copyright"
done
cp "$ft/docs/FTL.TXT" "$dir/licences/FreeType.FTL.txt"
cp "$sdl/COPYING" "$dir/licences/SDL.COPYING.txt"
cp /usr/share/doc/libsdl-ttf2.0-dev/copyright "$dir/licences/SDL_ttf.h.copyright"

rm -rf "$dir/build"
echo "$stamp" >"$dir/.done"
echo "libretro-deps: ready in $prefix"
