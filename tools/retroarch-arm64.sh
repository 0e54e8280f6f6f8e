#!/usr/bin/env bash
# Debian 12's own arm64 RetroArch, under qemu-aarch64, headless with its null
# drivers, plays the arm64 core as a player's RetroArch on a 64-bit ARM
# handheld or a Raspberry Pi would: the `lost` run as content gives the
# golden run's 600th picture after 600 frames and the score file the core
# leaves in the tests' own frontend (tests/libretro/retroarch_test.py
# headless). RetroArch and every library it needs are unpacked from the
# archive into build-libretro-arm64/retroarch (tools/sysroot.sh), nothing
# installed (about 1 GB unpacked, some 15 s here). tools/libretro.sh runs it
# last.
#
# Usage: bash tools/retroarch-arm64.sh   (after tools/libretro.sh)
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages qemu-user python3 debian-archive-keyring
dir=build-libretro-arm64
core=$PWD/build-libretro-arm64-deb/unpacked/usr/lib/aarch64-linux-gnu/libretro/torvanel_libretro.so
for file in "$core" "$dir/tests/libretro/corerun" build-libretro/tests/libretro/padscript; do
    [ -e "$file" ] || { echo "retroarch-arm64: no $file: run tools/libretro.sh first" >&2; exit 1; }
done
tools/sysroot.sh "$dir/retroarch" arm64 bookworm retroarch
root=$PWD/$dir/retroarch/root
qemu=$(command -v qemu-aarch64 || command -v qemu-aarch64-static)

# The test runs `retroarch` from PATH and the tests' frontend it is given:
# both arm64 programs, each on the C library it was built for.
bin=$dir/retroarch/bin
mkdir -p "$bin"
cat >"$bin/retroarch" <<EOF
#!/bin/sh
exec "$qemu" -L "$root" "$root/usr/bin/retroarch" "\$@"
EOF
cat >"$bin/corerun" <<EOF
#!/bin/sh
exec "$qemu" -L "$PWD/$dir/bullseye/root" "$PWD/$dir/tests/libretro/corerun" "\$@"
EOF
chmod +x "$bin/retroarch" "$bin/corerun"
PATH=$PWD/$bin:$PATH python3 tests/libretro/retroarch_test.py headless --core "$core" \
    --corerun "$PWD/$bin/corerun" --padscript build-libretro/tests/libretro/padscript \
    --replays tests/replays
