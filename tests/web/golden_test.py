"""Plays a golden run in the page in headless Chromium, unpaced, and compares
the CRC-32 of every picture it presents, and the score file it leaves, with
what was recorded. The run's pad script is handed to the page as the
player's recording it stands for (the page plays .rpl files, as --replay
does), made by the tests' own converter (tests/golden/padscript.cpp, built
for node).

Usage: golden_test.py PAGE_DIR REPLAYS_DIR NAME NODE PADSCRIPT_JS"""

import os
import subprocess
import sys
import tempfile

import page


def main():
    folder, replays, name, node, padscript = sys.argv[1:6]
    want = open(os.path.join(replays, name + ".frames")).read().split()
    sco = os.path.join(replays, name + ".sco")
    wantsco = open(sco, "rb").read().hex() if os.path.exists(sco) else None

    with tempfile.TemporaryDirectory(prefix="torvanel-web-") as runs:
        subprocess.run([node, padscript, "replay", os.path.join(replays, name + ".pad"),
                        os.path.join(runs, name + ".rpl")], check=True)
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
