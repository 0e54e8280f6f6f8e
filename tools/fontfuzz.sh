#!/bin/bash
# Plays a replay with fonts that differ from the game's by one byte each and
# counts how the program ends: drawn, refused in one line, or crashed.
#   bash tools/fontfuzz.sh BUILD [COUNT] [SEED]
# BUILD holds torvanel, torvanel.ttf and tests/golden/padscript. THROUGH is
# a command to run the program through, as "valgrind -q --error-exitcode=99"
# to see writes outside the text's picture that do not crash.
set -u
build=$(cd "${1:?usage: fontfuzz.sh BUILD [COUNT] [SEED]}" && pwd)
count=${2:-600}
seed=${3:-19}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tests/golden/padscript" replay "$here/tests/replays/lost.pad" "$work/lost.rpl"
# One byte each: half anywhere in the file, half in the outlines of the
# characters the game draws (printable ASCII), found through the font's cmap
# and loca tables. The first is the byte that once crashed SDL_ttf.
python3 - "$build/torvanel.ttf" "$work" "$count" "$seed" <<'PY'
import random, struct, sys
font, work, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
data = open(font, 'rb').read()
tables = {}
for i in range(struct.unpack('>H', data[4:6])[0]):
    tag, _, off, length = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
    tables[tag.decode('latin-1')] = (off, length)

def glyphids():
    cmap = tables['cmap'][0]
    for i in range(struct.unpack('>H', data[cmap + 2:cmap + 4])[0]):
        platform, encoding, off = struct.unpack('>HHI', data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        sub = cmap + off
        if platform == 3 and encoding == 1 and struct.unpack('>H', data[sub:sub + 2])[0] == 4:
            break
    else:
        return []
    segs = struct.unpack('>H', data[sub + 6:sub + 8])[0] // 2
    ends = struct.unpack('>%dH' % segs, data[sub + 14:sub + 14 + 2 * segs])
    at = sub + 16 + 2 * segs
    starts = struct.unpack('>%dH' % segs, data[at:at + 2 * segs])
    deltas = struct.unpack('>%dh' % segs, data[at + 2 * segs:at + 4 * segs])
    rangesat = at + 4 * segs
    ranges = struct.unpack('>%dH' % segs, data[rangesat:rangesat + 2 * segs])
    ids = []
    for c in range(32, 127):
        for s in range(segs):
            if starts[s] <= c <= ends[s]:
                if ranges[s] == 0:
                    ids.append((c + deltas[s]) & 0xFFFF)
                else:
                    where = rangesat + 2 * s + ranges[s] + 2 * (c - starts[s])
                    ids.append(struct.unpack('>H', data[where:where + 2])[0])
                break
    return ids

long = struct.unpack('>h', data[tables['head'][0] + 50:tables['head'][0] + 52])[0] == 1
loca, glyf = tables['loca'][0], tables['glyf'][0]
spans = []
for g in glyphids():
    if long:
        a, b = struct.unpack('>II', data[loca + 4 * g:loca + 4 * g + 8])
    else:
        a, b = (2 * x for x in struct.unpack('>HH', data[loca + 2 * g:loca + 2 * g + 4]))
    spans.extend(range(glyf + a, glyf + b))
rng = random.Random(seed)
for i in range(count):
    if i == 0:
        at, value = 59353, 0x53
    else:
        at = rng.randrange(len(data)) if i % 2 or not spans else rng.choice(spans)
        value = rng.randrange(256)
        while value == data[at]:
            value = rng.randrange(256)
    out = bytearray(data)
    out[at] = value
    open('%s/%04d.ttf' % (work, i), 'wb').write(out)
    open('%s/%04d.what' % (work, i), 'w').write('offset %d -> 0x%02x' % (at, value))
PY

one() {
    local font=$1 dir=${1%.ttf}
    mkdir "$dir" && mv "$font" "$dir/torvanel.ttf"
    (cd "$dir" && SDL_VIDEODRIVER=dummy timeout 600 ${THROUGH:-} "$build/torvanel" --replay ../lost.rpl --fast \
        >/dev/null 2>stderr)
    echo $? >"$dir/status"
}
export -f one
export build THROUGH
ls "$work"/*.ttf | xargs -P "${TORVANEL_JOBS:-6}" -I{} bash -c 'one {}'

drawn=0 refused=0 crashed=0 other=0
for dir in "$work"/[0-9]*/; do
    status=$(cat "$dir/status")
    what=$(cat "${dir%/}.what")
    if [ "$status" = 0 ]; then
        drawn=$((drawn + 1))
    elif [ "$status" = 1 ] && [ "$(wc -l <"$dir/stderr")" = 1 ]; then
        refused=$((refused + 1))
        [ -n "${VERBOSE:-}" ] && echo "refused: $what: $(cat "$dir/stderr")"
    elif [ "$status" -ge 124 ]; then
        crashed=$((crashed + 1))
        echo "crashed (status $status): $what"
    else
        other=$((other + 1))
        echo "status $status: $what: $(head -c 200 "$dir/stderr")"
    fi
done
echo "$count fonts: $drawn drawn, $refused refused in one line, $crashed crashed, $other other"
