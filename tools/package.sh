#!/usr/bin/env bash
# Makes the Debian package in build-deb/ (torvanel_VERSION_ARCH.deb, laid out
# as Debian lays out games: /usr/games, /usr/share/games/torvanel) and checks
# it: its contents and control fields, lintian (no errors), the menu entry
# (desktop-file-validate) and the AppStream metadata (appstreamcli).
#
# Install it with: apt-get install ./build-deb/torvanel_*.deb
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
# Built the way Debian builds its packages: its compiler and linker flags,
# all of its hardening.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
configure build-deb -DTORVANEL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DTORVANEL_DATADIR=share/games/torvanel \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
build build-deb >/dev/null
rm -f build-deb/torvanel_*.deb
(cd build-deb && cpack -G DEB >cpack.log) || { cat build-deb/cpack.log >&2; exit 1; }
deb=$(ls build-deb/torvanel_*_*.deb)

fail() {
    echo "package: $*" >&2
    exit 1
}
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
