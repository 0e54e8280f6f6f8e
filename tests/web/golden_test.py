"""Plays a golden run in the page in headless Chromium, unpaced, and compares
the CRC-32 of every picture it presents, and the score file it leaves, with
what was recorded. The run's pad script is handed to the page as the
player's recording it stands for (the page plays .rpl files, as --replay
does).

Usage: golden_test.py PAGE_DIR REPLAYS_DIR NAME"""

import os
import struct
import sys
import tempfile

import page

NAMES = ["up", "b1", "b2", "b3", "down", "b5", "b6", "b7", "start", "select",
         "L", "R", "left", "right", "aimup", "aimdown", "b16", "b17", "b18"]
EXIT = (1 << 10) | (1 << 11)


def buttons(words, where):
    held = 0
    for w in words:
        if w == "none":
            continue
        n = [i for i, name in enumerate(NAMES) if w in (name, "b%d" % i)]
        if not n:
            raise ValueError("%sno button '%s'" % (where, w))
        held |= 1 << n[0]
    return held


def recording(text):
    """The .rpl bytes for a pad script (tests/padscript.h has the format)."""
    seed, runs, then = 1, [], EXIT
    for number, line in enumerate(text.splitlines(), 1):
        for part in line.split("#", 1)[0].split(";"):
            words = part.split()
            if not words:
                continue
            where = "pad script line %d: " % number
            if words[0] == "seed":
                if len(words) != 2 or not words[1].isdigit():
                    raise ValueError(where + "seed needs a number")
                seed = int(words[1])
            elif words[0] == "then":
                then = buttons(words[1:], where)
            elif words[0].isdigit() and int(words[0]) > 0:
                runs.append((int(words[0]), buttons(words[1:], where)))
            else:
                raise ValueError("%s'%s' is not a count of polls" % (where, words[0]))
    if then != EXIT:
        raise ValueError("a recording holds L R once it is over")
    out = b"TVREPLAY" + struct.pack("<II", 1, seed)
    for count, held in runs:
        out += struct.pack("<II", count, held)
    return out + struct.pack("<II", 0, sum(count for count, _ in runs))


def main():
    folder, replays, name = sys.argv[1:4]
    want = open(os.path.join(replays, name + ".frames")).read().split()
    sco = os.path.join(replays, name + ".sco")
    wantsco = open(sco, "rb").read().hex() if os.path.exists(sco) else None

    with tempfile.TemporaryDirectory(prefix="torvanel-web-") as runs:
        with open(os.path.join(runs, name + ".rpl"), "wb") as f:
            f.write(recording(open(os.path.join(replays, name + ".pad")).read()))
        server = page.Server(folder, runs)
        browser = page.Browser()
        try:
            browser.open(server.url("torvanel.html?replay=replays/%s.rpl&fast=1" % name))
            browser.wait("torvanel.ended", 600, "the run to end")
            got = browser.evaluate("torvanel.frames")
            gotsco = browser.evaluate("torvanel.sco")
        finally:
            browser.close()
            server.close()

    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            sys.exit("%s: frame %d differs: CRC %s, expected %s" % (name, i, g, w))
    if len(got) != len(want):
        sys.exit("%s: %d frames presented, expected %d (all the first %d match)"
                 % (name, len(got), len(want), min(len(got), len(want))))
    if gotsco != wantsco:
        sys.exit("%s: score file %s, expected %s" % (name, gotsco or "(none)", wantsco or "(none)"))
    print("%s: %d frames and the score file as recorded, in Chromium" % (name, len(got)))


if __name__ == "__main__":
    main()
