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
# server, libX11 and libXtst (read through ctypes by python3), and SDL2 under
# sdl12-compat (fetched by tools/sdl12compat.sh).
TEST_PACKAGES=(libgtest-dev xvfb libx11-6 libxtst6 python3 libsdl2-2.0-0)
# The web page: emscripten to build it, Chromium to test it, dpkg-dev to
# unpack Debian's sources of its libraries (tools/web.sh, tools/test-web.sh).
WEB_PACKAGES=(emscripten chromium dpkg-dev python3)
# Making and checking the Debian package (tools/package.sh).
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream)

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
