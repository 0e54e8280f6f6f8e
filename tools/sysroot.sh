#!/usr/bin/env bash
# Unpacks Debian packages of one architecture and release, with everything
# they need, into DIR/root: a sysroot to build the libretro core against
# (the oldest C library it promises) and to run programs in under qemu-user.
#
# As in tools/armel-sysroot.sh, the host is left alone: apt runs with its
# own state and cache inside DIR, on the mirrors the machine reaches Debian
# by (tools/aptsources.py), and the packages are only unpacked, never
# installed or configured. Their absolute links are made relative, so the
# tree works from wherever it is.
#
# Usage: tools/sysroot.sh DIR ARCH RELEASE PACKAGE... [--alone PACKAGE...]
#   tools/sysroot.sh build-libretro-arm64/bullseye arm64 bullseye libc6-dev libgtest-dev
# Packages after --alone come without their dependencies (a compiler whose
# own libraries the machine has). A second run with the same arguments is a
# no-op.
set -euo pipefail

[ $# -ge 4 ] || {
    echo "usage: tools/sysroot.sh DIR ARCH RELEASE PACKAGE..." >&2
    exit 2
}
dir=$1 arch=$2 release=$3
shift 3
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
want="$arch $release: $*"
if [ -f "$dir/.done" ] && [ "$(cat "$dir/.done")" = "$want" ] && [ -d "$dir/root/usr/lib" ]; then
    exit 0
fi

fail() {
    echo "sysroot: $1" >&2
    exit 1
}
. "$(dirname "$0")/common.sh"
echo "sysroot: fetching Debian $release's $arch packages into $dir"
apt=$dir/.apt
rm -rf "$dir/root"
mkdir -p "$dir/root"
only=(-o APT::Architecture="$arch" -o APT::Architectures::="$arch")
bookwormapt "$apt" deb "${only[@]}" || fail "apt-get update failed (see $apt/update.log)"
# The same mirrors, another release: its last point release alone (an
# older release's security suite may be gone from the mirror).
if [ "$release" != bookworm ]; then
    sed -i -e "/^Suites:/s/bookworm-[a-z]*//g" -e "/^Suites:/s/bookworm/$release/g" \
        -e '/^Suites: *$/s/.*/Enabled: no/' "$apt/sources.list.d/bookworm.sources"
    apt-get "${BOOKWORM_APT[@]}" "${only[@]}" update >"$apt/update.log" 2>&1 ||
        fail "apt-get update for $release failed (see $apt/update.log)"
fi
withdeps=() alone=()
for p in "$@"; do
    if [ "$p" = --alone ] || [ ${#alone[@]} -gt 0 ]; then alone+=("$p"); else withdeps+=("$p"); fi
done
[ ${#withdeps[@]} -eq 0 ] ||
    apt-get "${BOOKWORM_APT[@]}" "${only[@]}" install --download-only -y --no-install-recommends \
        "${withdeps[@]}" >"$apt/install.log" 2>&1 ||
    fail "cannot fetch ${withdeps[*]} for $arch (see $apt/install.log)"
if [ ${#alone[@]} -gt 1 ]; then
    (cd "$apt/cache/archives" && apt-get "${BOOKWORM_APT[@]}" "${only[@]}" download "${alone[@]:1}") \
        >"$apt/download.log" 2>&1 || fail "cannot fetch ${alone[*]:1} for $arch (see $apt/download.log)"
fi
for deb in "$apt/cache/archives"/*.deb; do
    dpkg-deb -x "$deb" "$dir/root" || fail "cannot unpack $deb"
done
rm -rf "$apt/cache/archives"

# Debian 12 and later keep /lib in /usr/lib (merged); Debian 11's packages
# still unpack into /lib. Links with absolute targets would leave the tree.
root=$dir/root
for link in $(find "$root" -type l -lname '/*'); do
    target=$(readlink "$link")
    rel=$(realpath -m --relative-to="$(dirname "$link")" "$root$target")
    ln -sfn "$rel" "$link"
done
for d in lib lib64 bin sbin; do
    [ -e "$root/$d" ] || [ ! -d "$root/usr/$d" ] || ln -s "usr/$d" "$root/$d"
done
[ -d "$root/usr/include" ] || [ -d "$root/lib" ] || fail "nothing unpacked for $*"
echo "$want" >"$dir/.done"
echo "sysroot: ready in $root"
