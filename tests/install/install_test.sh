#!/usr/bin/env bash
# The game as installed: a build of its own configured for a scratch prefix,
# installed with DESTDIR, unpacked where the prefix says, then played from
# another folder with a golden run. The best score must land in the
# player's data folder and nothing anywhere else; a folder holding the font
# still runs as a portable copy; a data folder that cannot be made stops the
# program with one line, touching nothing.
#
# Usage: install_test.sh SOURCE CMAKE FONT PADSCRIPT GOLDEN
#   (GOLDEN.pad, .frames, .sco; PADSCRIPT turns the script into a recording)
set -euo pipefail
source=$1 cmake=$2 font=$3 padscript=$4 golden=$5

. "$(dirname "$0")/../support.sh"
# Every file and folder under $1, with its type, one per line.
tree() { (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort); }

# Another font than the system's, so the install copies it and its licence.
mkdir "$work/font"
cp -L "$font" "$work/font/custom.ttf"
echo "custom font licence" >"$work/font/custom.LICENSE"

prefix=$work/prefix
"$cmake" -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANEL_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DTORVANEL_FONT="$work/font/custom.ttf" \
    -DTORVANEL_FONT_LICENSE="$work/font/custom.LICENSE" >"$work/configure.log" ||
    { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" -j4 >"$work/build.log" || { cat "$work/build.log"; exit 1; }
DESTDIR="$work/stage" "$cmake" --install "$work/build" >"$work/install.log" ||
    { cat "$work/install.log"; exit 1; }

# ---- What was installed ----------------------------------------------------
staged=$work/stage$prefix
for f in bin/torvanel share/torvanel/torvanel.ttf share/torvanel/torvanel.ttf.LICENSE \
    share/applications/torvanel.desktop share/metainfo/org.example.torvanel.metainfo.xml \
    share/icons/hicolor/48x48/apps/torvanel.png share/icons/hicolor/256x256/apps/torvanel.png \
    share/icons/hicolor/scalable/apps/torvanel.svg share/man/man6/torvanel.6.gz \
    share/doc/torvanel/copyright; do
    [ -f "$staged/$f" ] || fail "not installed: $f"
done
[ -L "$staged/share/torvanel/torvanel.ttf" ] && fail "a font of its own is copied, not linked"
cmp -s "$staged/share/torvanel/torvanel.ttf" "$work/font/custom.ttf" || fail "the font is not the one asked for"
# DESTDIR holds the prefix and nothing beside it.
while read -r path; do
    rel=${path#"$work/stage"}
    case "$prefix/" in "$rel/"*) continue ;; esac
    case "$rel/" in "$prefix/"*) continue ;; esac
    fail "installed outside the prefix: $rel"
done < <(find "$work/stage" -mindepth 1)
mkdir -p "$(dirname "$prefix")"
mv "$staged" "$prefix"
program=$prefix/bin/torvanel

# ---- Installed: the player's data folder -----------------------------------
home=$work/home start=$work/start xdg=$work/xdg/deeper
mkdir "$home" "$start"
"$padscript" replay "$golden.pad" "$start/run.rpl"
before=$(tree "$start")
run() { # folder, then the program's options; stderr to $work/err
    local dir=$1
    shift
    (cd "$dir" && HOME="$home" XDG_DATA_HOME="$xdg" SDL_VIDEODRIVER=dummy "$program" "$@") \
        2>"$work/err"
}
# A relative --replay is the player's file, read where they started; the
# frame log (relative) goes to the data folder with the score.
run "$start" --replay run.rpl --fast --frame-log frames.log || fail "installed run: status $? $(cat "$work/err")"
data=$xdg/torvanel
if [ -d "$data" ]; then
    [ "$(stat -c %a "$data")" = 700 ] || fail "data folder mode $(stat -c %a "$data"), not 700"
    [ "$(stat -c %a "$xdg")" = 700 ] || fail "its parent made with mode $(stat -c %a "$xdg"), not 700"
    cmp -s "$data/torvanel.sco" "$golden.sco" || fail "torvanel.sco in the data folder is not the golden one"
    cmp -s "$data/frames.log" "$golden.frames" || fail "the installed game's pictures differ from the golden ones"
else
    fail "no data folder $data"
fi
[ "$(tree "$start")" = "$before" ] || fail "the start folder changed: $(tree "$start")"
[ -z "$(tree "$home")" ] || fail "written to HOME: $(tree "$home")"

where=$(run "$start" --where)
grep -qx "folder: $data" <<<"$where" || fail "--where says: $where"
grep -qx "font:   $prefix/share/torvanel/torvanel.ttf" <<<"$where" || fail "--where says: $where"
version=$(run / --version)
[ "$(sed -n 1p <<<"$version")" = "torvanel $(sed -n '1s/^torvanel (\([^)]*\)).*/\1/p' "$source/dist/changelog")" ] ||
    fail "--version says: $version"
sed -n 2p <<<"$version" | grep -q "MIT licence" || fail "--version names no licence: $version"

# Without XDG_DATA_HOME (or with a relative one) it is ~/.local/share/torvanel.
for value in unset relative/path; do
    rm -rf "${home:?}"/.local
    if [ "$value" = unset ]; then
        (cd "$start" && env -u XDG_DATA_HOME HOME="$home" SDL_VIDEODRIVER=dummy "$program" \
            --replay run.rpl --fast) 2>"$work/err" || fail "XDG_DATA_HOME $value: status $?"
    else
        (cd "$start" && HOME="$home" XDG_DATA_HOME=$value SDL_VIDEODRIVER=dummy "$program" \
            --replay run.rpl --fast) 2>"$work/err" || fail "XDG_DATA_HOME $value: status $?"
    fi
    cmp -s "$home/.local/share/torvanel/torvanel.sco" "$golden.sco" ||
        fail "XDG_DATA_HOME $value: no best score in ~/.local/share/torvanel $(cat "$work/err")"
done
rm -rf "${home:?}"/.local

# ---- Portable: a folder with the font runs as it always has ----------------
portable=$work/portable
mkdir "$portable"
ln -s "$prefix/share/torvanel/torvanel.ttf" "$portable/torvanel.ttf"
rm -rf "$work/xdg"
run "$portable" --replay "$start/run.rpl" --fast --frame-log frames.log || fail "portable run: status $?"
cmp -s "$portable/torvanel.sco" "$golden.sco" || fail "portable: no best score beside the font"
cmp -s "$portable/frames.log" "$golden.frames" || fail "portable: the pictures differ"
[ -e "$work/xdg" ] && fail "portable: a data folder was made"
grep -qx "folder: $portable (portable: it holds torvanel.ttf)" <<<"$(run "$portable" --where)" ||
    fail "portable --where says: $(run "$portable" --where)"

# ---- A data folder that cannot be made -------------------------------------
echo "the player's own file" >"$work/blocker"
for xdg in "$work/blocker" "$work/blocker/below"; do
    status=0
    run "$start" --replay run.rpl --fast || status=$?
    err=$(cat "$work/err")
    [ "$status" = 1 ] || fail "unmakeable $xdg: status $status"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -qF "$xdg/torvanel" <<<"$err" ||
        fail "unmakeable $xdg: expected one line naming the folder, got: $err"
done
[ "$(cat "$work/blocker")" = "the player's own file" ] || fail "the file in the way was changed"
[ "$(tree "$start")" = "$before" ] || fail "the start folder changed"

# ---- The installed font missing: the message says where it looked ---------
rm "$prefix/share/torvanel/torvanel.ttf"
xdg=$work/xdg2
status=0
run "$start" || status=$?
[ "$status" = 1 ] && grep -qF "$prefix/share/torvanel/torvanel.ttf" "$work/err" ||
    fail "no font: status $status, said: $(cat "$work/err")"

finish "installed, played from another folder, portable and refused as expected"
