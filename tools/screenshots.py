#!/usr/bin/env python3
"""Takes docs/title.png and docs/play.png from the real program under Xvfb,
on the classic SDL 1.2 (sdl12-compat rounds the colours where it shifts
them), the system's or the one tools/sdl12.sh put in CLASSICDIR.

    screenshots.py PROGRAM FONT OUTDIR CLASSICDIR
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import e2e  # noqa: E402


def main():
    program, font, outdir, classic = sys.argv[1:5]
    args = e2e.argparse.Namespace(program=program, font=font, sdl12compat=None,
                                  classic=classic, test=None)
    if e2e.findruntime(args) is not None:
        sys.exit(1)
    suite = e2e.Suite(args)
    with e2e.Xserver() as suite.x:
        try:
            game = suite.game().open()
            game.waitpicture("the title screen", e2e.istitle).topng(
                os.path.join(outdir, "title.png"))
            game.startgame()
            # A few seconds in: the right base a little higher, both streams
            # out, blocks coming in from both edges and a score on the board.
            game.hold("Up", "base 1 moving", lambda p: (e2e.base(p, 1) or (999,))[0] < 110)
            game.playuntilscored()
            pic = game.waitpicture("a busy field", lambda p: e2e.scored(p) and blocks(p) > 400)
            pic.topng(os.path.join(outdir, "play.png"))
            game.tap("Escape")
            game.wait()
        finally:
            for g in suite.games:
                g.kill()
    print("wrote %s/title.png and %s/play.png" % (outdir, outdir))


def blocks(pic):
    """Pixels of orange and red blocks in view."""
    return sum(1 for _, _, c in pic.pixels() if c[0] > 150 and c[2] < 60 and c[1] < 140)


if __name__ == "__main__":
    main()
