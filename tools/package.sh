#!/usr/bin/env bash
# Makes the Debian package in build-deb/ (torvanel_VERSION_ARCH.deb, laid out
# as Debian lays out games: /usr/games, /usr/share/games/torvanel) and checks
# it: its contents and control fields, lintian (no errors), the menu entry
# (desktop-file-validate) and the AppStream metadata (appstreamcli).
# The same source gives the same bytes (cmake/reproducible.cmake): with
# --twice it is made again from a copy of the tree in another folder, under
# another umask and time zone, and the two must be the same file (diffoscope
# shows what differs when they are not).
#
#   bash tools/package.sh [--twice]      make it and check it
#   bash tools/package.sh --only         make it, nothing else
#
# Install it with: apt-get install ./build-deb/torvanel_*.deb
set -euo pipefail
. "$(dirname "$0")/common.sh"

fail() {
    echo "package: $*" >&2
    exit 1
}

needpackages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
# Folders made rwxr-xr-x whoever builds.
umask 022
# Built the way Debian builds its packages: its compiler and linker flags,
# all of its hardening (and -ffile-prefix-map: no build folder in the program).
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
configure build-deb -DTORVANEL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DTORVANEL_DATADIR=share/games/torvanel \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
build build-deb >/dev/null
rm -f build-deb/torvanel_*.deb
(cd build-deb && cpack -G DEB >cpack.log) || { cat build-deb/cpack.log >&2; exit 1; }
deb=$(ls build-deb/torvanel_*_*.deb)
[ "${1:-}" != --only ] || exit 0

if [ "${1:-}" = --twice ]; then
    # The files of this commit (and what is changed in them), in a folder of
    # another name, made later under another umask and time zone.
    copy=$(mktemp -d /tmp/torvanel-again-XXXXXX)
    trap 'rm -rf "$copy"' EXIT
    if git rev-parse --git-dir >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
            [ ! -e "$f" ] || cp -a --parents "$f" "$copy/"
        done
    else
        tar -c --exclude='./build*' . | tar -x -C "$copy"
    fi
    # The copy has no git: it is told the date this one took.
    date=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
    (cd "$copy" && umask 002 && export TZ=Pacific/Kiritimati SOURCE_DATE_EPOCH=$date &&
        bash tools/package.sh --only) >/dev/null
    again=$(ls "$copy"/build-deb/torvanel_*_*.deb)
    if ! cmp -s "$deb" "$again"; then
        command -v diffoscope >/dev/null && diffoscope "$deb" "$again" || true
        fail "two builds of $deb from the same source differ (above)"
    fi
    echo "package: $deb built twice, in $PWD and $copy, is the same file"
    rm -rf "$copy"
    trap - EXIT
fi
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# What a Debian game must have, where it must be.
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/games/torvanel ./usr/share/applications/torvanel.desktop \
    ./usr/share/metainfo/org.example.torvanel.metainfo.xml ./usr/share/man/man6/torvanel.6.gz \
    ./usr/share/icons/hicolor/scalable/apps/torvanel.svg ./usr/share/doc/torvanel/copyright \
    ./usr/share/doc/torvanel/changelog.gz; do
    grep -q " $path\$" <<<"$contents" || fail "no $path in the package"
done
# The font is the system's, depended on, not a copy.
grep -q " ./usr/share/games/torvanel/torvanel.ttf -> ../../fonts/truetype/dejavu/DejaVuSans.ttf\$" \
    <<<"$contents" || fail "torvanel.ttf is not a link to fonts-dejavu-core's DejaVu Sans"
depends=$(dpkg-deb --field "$deb" Depends)
# (libpng's package is libpng16-16t64 from Debian 13 on.)
for p in fonts-dejavu-core libsdl1.2debian libsdl-ttf2.0-0 'libpng16-16(t64)?'; do
    grep -qE "(^|[ ,|])$p( |,|\$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
echo "== desktop-file-validate"
desktop-file-validate "$unpacked/usr/share/applications/torvanel.desktop"
echo "== appstreamcli validate-tree"
appstreamcli validate-tree --no-net --pedantic "$unpacked"
echo "== lintian"
# Left, as information only: the stripped program keeps its .comment section
# (CPack strips as plain `strip` does).
status=0
report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v "running with root privileges" <<<"$report" || true
[ $status -eq 0 ] || fail "lintian found errors or warnings (above)"
echo "package: $deb is fine"
