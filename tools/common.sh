# The set-up every script here shares: Debian's packages, configuring and
# building. Sourced, from the top of the source tree:
#
#   . "$(dirname "$0")/common.sh"      (bench/: "$(dirname "$0")/../tools/common.sh")
#   needpackages "${BUILD_PACKAGES[@]}" xvfb
#   configure build -DTORVANEL_TESTS=OFF
#   build build torvanel
#
# Package names are Debian's; Ubuntu has the same.

cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Building and playing the game.
BUILD_PACKAGES=(build-essential cmake pkg-config libsdl1.2-dev libsdl-ttf2.0-dev libpng-dev
                libdeflate-dev fonts-dejavu-core)
# Everything ctest runs: GoogleTest, and for the end-to-end suite its X
# server, libX11 and libXtst (read through ctypes by python3); both SDL 1.2
# runtimes, the one tools/sdl12.sh fetches running on what the system has:
# SDL2 under sdl12-compat, libcaca and PulseAudio's client under the classic
# library (ALSA's comes with SDL2). FreeType's headers, for the web page's
# stand-ins held against Debian's SDL_ttf (tests/web). Debian's keyring
# reaches Debian 12's archive from any machine (tools/aptsources.py).
TEST_PACKAGES=(libgtest-dev xvfb libx11-6 libxtst6 python3 libsdl2-2.0-0 libcaca0 libpulse0
               libfreetype-dev debian-archive-keyring)
# The web page: emscripten to build it, Chromium to test it, dpkg-dev to
# unpack Debian's sources of its libraries (tools/web.sh, tools/test-web.sh).
WEB_PACKAGES=(emscripten chromium dpkg-dev python3 debian-archive-keyring)
# The libretro core (tools/libretro.sh): libretro.h and Debian's RetroArch to
# test it in, dpkg-dev to unpack the sources of its libraries, GoogleTest,
# and Xvfb with xdotool for RetroArch's own key input (the end-to-end
# suite's X driver reads its window through libX11 and libXtst) in its GL
# window (Mesa's software GLX), valgrind for a reload that leaves nothing
# behind; dbus-run-session for a session bus of RetroArch's own, which it
# needs where GameMode's library, its recommend, is installed.
LIBRETRO_PACKAGES=(retroarch-dev retroarch dbus-daemon dpkg-dev libgtest-dev python3 xvfb xdotool
                   libx11-6 libxtst6 libgl1-mesa-dri valgrind)
# Making and checking the Debian package (tools/package.sh); diffoscope to
# show what differs between two builds that should be the same.
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream diffoscope-minimal)
# The sanitizers' builds and the fuzz targets (tools/sanitize.sh,
# tools/fuzz.sh): clang with its sanitizers' and libFuzzer's runtime, and
# llvm's symbolizer, without which ASan warns on stderr of the programs
# tested.
SANITIZE_PACKAGES=(clang libclang-rt-dev llvm)
# The format check (tools/check-format.sh).
FORMAT_PACKAGES=(clang-format)
# The ARM cross-build and its emulator (tools/test-arm.sh), on Debian only:
# other archives have no armel packages. The libretro cores' compilers are
# Debian 11's (tools/libretro-toolchain.sh) on the machine's binutils.
ARM_PACKAGES=(g++-arm-linux-gnueabi qemu-user binutils-aarch64-linux-gnu binutils-arm-linux-gnueabihf)
armwanted() {
    local os
    os=$( (. /etc/os-release 2>/dev/null && echo "${ID:-unknown}") || echo unknown)
    [ "$os" = debian ] || [ "${TORVANEL_ARM:-}" = 1 ]
}

# A command run as root: directly or through sudo. Without either it
# prints the line to run as root and ends the script with 1.
asroot() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Run this as root (there is no sudo here), then try again:" >&2
        echo "  $*" >&2
        exit 1
    fi
}

# Installs the packages that are missing, saying which.
needpackages() {
    local missing=() p
    for p in "$@"; do
        [[ " ${missing[*]} " == *" $p "* ]] && continue
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "Needs these Debian packages (or your system's own): ${missing[*]}" >&2
        exit 1
    fi
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "Missing packages, and no sudo here. Run this as root, then try again:" >&2
        echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    asroot apt-get update
    asroot env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure DIR [cmake options...]: quiet unless it fails. Without
# GoogleTest, and unless told otherwise, the tests are left out.
configure() {
    local dir=$1 log
    shift
    if [[ " $* " != *" -DTORVANEL_TESTS="* ]] &&
        ! dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed"; then
        set -- "$@" -DTORVANEL_TESTS=OFF
    fi
    mkdir -p "$dir"
    log=$dir/configure.log
    if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "configuring $dir failed" >&2
        exit 1
    fi
}

# build DIR [targets...]: all of it when no target is named.
build() {
    local dir=$1 targets=()
    shift
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$dir" -j"${TORVANEL_JOBS:-$(nproc)}" "${targets[@]}"
}

# buildweb DIR: the page's libraries once (DIR/deps, tools/web-deps.sh), then
# the page itself (DIR/web). Emscripten's tools need Debian's JavaScript
# modules where node is not Debian's own.
buildweb() {
    local dir=$1 log
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    tools/web-deps.sh "$dir/deps"
    mkdir -p "$dir"
    log=$dir/configure.log
    if ! emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1; then
        cat "$log" >&2
        echo "configuring $dir failed" >&2
        exit 1
    fi
    build "$dir"
}

# bookwormapt DIR TYPES [APT OPTIONS...]: an apt of its own in DIR (state, lists, cache,
# preferences) on Debian 12's archive, through the mirrors the machine
# reaches Debian by (tools/aptsources.py), whatever release it runs and in
# whichever format its sources are; the machine's own apt is left alone.
# Sets BOOKWORM_APT, the options that make apt-get use it, and updates its
# lists (the log in DIR/update.log); status 1 if that fails.
bookwormapt() {
    local apt=$1 types=$2
    shift 2
    rm -rf "$apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" \
        "$apt/preferences.d"
    : >"$apt/status"
    : >"$apt/sources.list"
    : >"$apt/preferences"
    python3 tools/aptsources.py --types "$types" >"$apt/sources.list.d/bookworm.sources" ||
        return 1
    BOOKWORM_APT=(-o Dir::Etc::SourceList="$apt/sources.list"
                  -o Dir::Etc::SourceParts="$apt/sources.list.d"
                  -o Dir::Etc::Preferences="$apt/preferences"
                  -o Dir::Etc::PreferencesParts="$apt/preferences.d"
                  -o Dir::State::Lists="$apt/lists" -o Dir::State::status="$apt/status"
                  -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1 -q)
    [ "$(id -u)" -ne 0 ] || BOOKWORM_APT+=(-o APT::Sandbox::User=root)
    apt-get "${BOOKWORM_APT[@]}" "$@" update >"$apt/update.log" 2>&1
}
