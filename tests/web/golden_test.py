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
    want, wantsco = page.recorded(replays, name)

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

    gotsco = bytes.fromhex(gotsco) if gotsco is not None else None
    page.comparerun(name, got, want, gotsco, wantsco)


if __name__ == "__main__":
    main()
