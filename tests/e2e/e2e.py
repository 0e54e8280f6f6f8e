#!/usr/bin/env python3
"""The built game played for real: its own X server, real key presses, and
the window read back pixel by pixel.

    e2e.py --program build/torvanel --font build/torvanel.ttf \
           [--sdl12compat DIR | --classic DIR] TEST

TEST is one of the names in TESTS below. With --sdl12compat the game runs
on sdl12-compat (SDL 1.2 on top of SDL2), with --classic on the classic
SDL 1.2: the one in DIR, loaded in place of the system's, where
tools/sdl12.sh put it there, else the system's own when it is that one.
When it is neither, the test is skipped (status 77), or fails where
TORVANEL_ALL_RUNTIMES is set (tools/test.sh sets it).

Nothing here sleeps to synchronise: it waits for what the screen, a file
or the process shows. The game polls the keyboard once a frame, so every
key is held until its effect shows (or for a few frames when the effect is
that nothing happens).
"""

import argparse
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdriver import (HEIGHT, PATIENCE, WIDTH, Failure, Picture, Xserver,  # noqa: E402
                     dieswithparent, waitfor)

GREEN = (51, 198, 43)
GREY = (180, 180, 180)
DARKGREY = (60, 60, 60)
MIDGREY = (111, 111, 111)
ORANGERED = (220, 71, 25)

# A few frames at 60 per second, for holding a key whose effect is that
# nothing happens, and for "far apart" in the pause test.
FEWFRAMES = 0.25
FARAPART = 1.5

# Where things are on the screen (the canvas shifted by the window's 20).
LEFTTRACK, RIGHTTRACK = range(150, 158), range(162, 170)
LIFEBAR = range(158, 162)
BASEX = (151, 163)
BASETOP = 117  # both bases at the start of a game
SCOREBAND = range(196, 240)  # score, bottom left
BESTBAND = range(0, 44)  # best score, top left


def near(c, want, tolerance=10):
    """16-bit colour shown on a 24-bit display loses the low bits."""
    return all(abs(a - b) <= tolerance for a, b in zip(c, want))


def shade_of(c, want, tolerance=10):
    """True if c is want scaled by some alpha, as blended text edges are."""
    top = max(want)
    alpha = max(c) / top
    return all(abs(a - alpha * b) <= tolerance for a, b in zip(c, want))


def greyish(c):
    return max(c) >= 24 and max(c) - min(c) <= 12


def greenish(c):
    return c[1] >= 24 and c[1] > c[0] + 20 and c[1] > c[2] + 20


def runs(values):
    """[(first, last)] of the runs of consecutive ints in a sorted list."""
    out = []
    for v in values:
        if out and v == out[-1][1] + 1:
            out[-1][1] = v
        else:
            out.append([v, v])
    return [tuple(r) for r in out]


class Game:
    """One run of the program in its own scratch directory."""

    def __init__(self, suite, withfont=True, score=None, env=None, options=(), dir=None,
                 settings=None):
        self.suite = suite
        self.x = suite.x
        self.dir = dir or tempfile.mkdtemp(prefix="torvanel-e2e-")
        if settings is not None:
            with open(os.path.join(self.dir, "torvanel.conf"), "w") as f:
                f.write(settings)
        if withfont and not os.path.exists(os.path.join(self.dir, "torvanel.ttf")):
            os.symlink(os.path.abspath(suite.args.font), os.path.join(self.dir, "torvanel.ttf"))
        if score is not None:
            self.writescore(score)
        environment = self.x.env()
        if getattr(suite.args, "load", None):
            environment["LD_LIBRARY_PATH"] = os.path.abspath(suite.args.load)
        environment.update(env or {})
        self.stderr = open(os.path.join(self.dir, "stderr"), "w+")
        self.stdout = open(os.path.join(self.dir, "stdout"), "w+")
        self.proc = subprocess.Popen([os.path.abspath(suite.args.program)] + list(options),
                                     cwd=self.dir,
                                     env=environment, stdin=subprocess.DEVNULL,
                                     stdout=self.stdout, stderr=self.stderr,
                                     preexec_fn=dieswithparent)
        self.win = None

    def open(self):
        """Waits for the window, checks the runtime, gives it the keyboard."""
        def found():
            if self.proc.poll() is not None:
                raise Failure("the game ended with status %d before its window opened: %s" %
                              (self.proc.returncode, self.errors()))
            return (self.x.windows("TORVANEL") or [None])[0]
        self.win = waitfor("the game's window", found)
        self.checkruntime()
        self.x.focus(self.win)
        return self

    def checkruntime(self):
        with open("/proc/%d/maps" % self.proc.pid) as f:
            maps = f.read()
        wanted = runtimeasked(self.suite.args)
        if wanted is None:
            return
        load = getattr(self.suite.args, "load", None)
        libs = {line.split()[-1] for line in maps.splitlines() if "libSDL" in line}
        sdl12 = [p for p in libs if "libSDL-1.2" in p]
        sdl2 = [p for p in libs if "libSDL2" in p]
        where = os.path.realpath(load) + os.sep if load else ""
        if not sdl12 or not all(os.path.realpath(p).startswith(where) for p in sdl12):
            raise Failure("%s from %s is not what the game runs on: %s" %
                          (RUNTIMES[wanted], load or "the system", sorted(libs)))
        if bool(sdl2) != (wanted == "compat"):
            raise Failure("the game does not run on %s: %s" % (RUNTIMES[wanted], sorted(libs)))

    def errors(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read().strip()

    def said(self):
        self.stdout.flush()
        self.stdout.seek(0)
        return self.stdout.read()

    def capture(self):
        pic = self.x.capture(self.win)
        if pic is None:
            # Some runtimes open the window anew once they know its size.
            found = self.x.windows("TORVANEL")
            if found and found[0] != self.win:
                self.win = found[0]
                self.x.focus(self.win)
                pic = self.x.capture(self.win)
        return pic

    def picture(self):
        return waitfor("a picture of the window", self.capture)

    def waitpicture(self, what, condition, timeout=PATIENCE):
        """Captures until condition(picture) holds; returns that picture."""
        def check():
            if self.proc.poll() is not None:
                raise Failure("the game ended (status %d) while waiting for %s" %
                              (self.proc.returncode, what))
            pic = self.capture()
            return pic if pic is not None and condition(pic) else None
        return waitfor(what, check, timeout)

    def hold(self, key, what, condition, timeout=PATIENCE):
        """Holds a key until the picture shows its effect, then lets go."""
        self.x.down(key)
        try:
            return self.waitpicture(what + " while holding " + key, condition, timeout)
        finally:
            self.x.up(key)

    def tap(self, key):
        """Holds a key for a few frames: for keys acted on at release."""
        self.x.down(key)
        time.sleep(FEWFRAMES)
        self.x.up(key)

    def wait(self, what="the game to end"):
        try:
            return self.proc.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("timed out after %.0f s waiting for %s" % (PATIENCE, what))

    def expectexit(self, status, what):
        got = self.wait(what)
        if got != status:
            raise Failure("%s: exit status %d, expected %d; stderr: %s" %
                          (what, got, status, self.errors()))
        if self.x.windows("TORVANEL"):
            raise Failure("%s: a window is left behind" % what)

    def scorefile(self):
        path = os.path.join(self.dir, "torvanel.sco")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            data = f.read()
        if len(data) != 4:
            raise Failure("torvanel.sco holds %d bytes, expected 4" % len(data))
        return struct.unpack("<i", data)[0]

    def writescore(self, value):
        with open(os.path.join(self.dir, "torvanel.sco"), "wb") as f:
            f.write(struct.pack("<i", value))

    def startgame(self):
        """From the title screen: Return, and the first picture of play."""
        self.waitpicture("the title screen", istitle)
        self.tap("Return")
        return self.waitpicture("the game to start", isplay)

    def playuntilscored(self):
        """Sweeps the right base's aim until the score has two digits."""
        deadline = time.monotonic() + 3 * PATIENCE
        keys = ["a", "z"]
        while True:
            key = keys[0]
            keys.reverse()
            self.x.down(key)
            try:
                until = time.monotonic() + 0.5
                while time.monotonic() < until:
                    pic = self.picture()
                    if scored(pic):
                        return pic
                    time.sleep(0.02)
            finally:
                self.x.up(key)
            if time.monotonic() > deadline:
                raise Failure("no score after %.0f s of play" % (3 * PATIENCE))
            if self.proc.poll() is not None:
                raise Failure("the game ended while playing for a score")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.stderr.close()
        self.stdout.close()
        shutil.rmtree(self.dir, ignore_errors=True)


# What a picture shows


def istitle(pic):
    # The title's box and the first grey line, and no tracks.
    return (any(near(c, GREEN) for _, _, c in pic.pixels(20, 20, 120, 40)) and
            any(near(c, GREY) for _, _, c in pic.pixels(20, 68, 120, 80)) and
            not isplay(pic))


def isplay(pic):
    rows = [y for y in range(0, 240, 8) if y not in range(105, 135)]
    return all(near(pic.at(x, y), DARKGREY) for y in rows for x in (150, 157, 162, 169))


def base(pic, side):
    """(top row, selected) of the base drawn on a side, or None."""
    x0 = BASEX[side]
    for y in range(0, 235):
        rim = pic.at(x0, y)
        for colour, selected in ((ORANGERED, True), (GREY, False)):
            if (near(rim, colour) and
                    all(near(pic.at(x0 + dx, y + dy), colour)
                        for dx in range(6) for dy in (0, 5)) and
                    all(near(pic.at(x0 + dx, y + dy), MIDGREY)
                        for dx in range(1, 5) for dy in range(1, 5))):
                return y, selected
    return None


def ink(pic, band):
    """Grey text pixels at the left of a band, as offsets from the band's
    first inked row."""
    found = [(x, y) for x, y, c in pic.pixels(0, band.start, 140, band.stop) if greyish(c)]
    if not found:
        return frozenset()
    top = min(y for _, y in found)
    return frozenset((x, y - top) for x, y in found)


def scored(pic):
    # "0" is one glyph ending before x 23; any score of two digits reaches
    # past it, and nothing else on the field is grey.
    return any(x >= 23 for x, _ in ink(pic, SCOREBAND))


def slope(pic, side):
    """Median rise of the side's freshest bullets per pixel outward; positive
    is downward. None if no bullets are seen."""
    cx, cy = (154, 166)[side], BASETOP + 3
    xs = range(122, 148) if side == 0 else range(172, 198)
    slopes = sorted((y - cy) / abs(x - cx) for x, y, c in pic.pixels(xs.start, 0, xs.stop, 240)
                    if greenish(c))
    return slopes[len(slopes) // 2] if slopes else None


# The tests


def test_title(suite):
    """The six lines in their colours and places, and nothing else."""
    game = suite.game().open()
    pic = game.waitpicture("the title screen", istitle)
    # With no options, the plain 320x240 window, its title naming the way out.
    if game.x.size(game.win) != (320, 240) or pic.scaled:
        raise Failure("the window is %s, expected the plain 320x240" % (game.x.size(game.win),))
    if game.x.title(game.win) != "TORVANEL (Escape leaves)":
        raise Failure("the window's title is %r" % game.x.title(game.win))
    lit = pic.lit()
    stray = [(x, y) for x, y, _ in lit if not (20 <= x < 200 and 20 <= y < 104)]
    if stray:
        raise Failure("lit pixels outside the title's text: %s" % stray[:5])
    green = [(x, y) for x, y, c in lit if max(c) >= 64 and shade_of(c, GREEN)]
    grey = [(x, y) for x, y, c in lit if max(c) >= 64 and shade_of(c, GREY)]
    other = [(x, y, c) for x, y, c in lit
             if max(c) >= 64 and not shade_of(c, GREEN) and not shade_of(c, GREY)]
    if other:
        raise Failure("title pixels neither green nor grey: %s" % other[:5])
    if any(y >= 64 for _, y in green) or any(y < 64 for _, y in grey):
        raise Failure("green text below row 64 or grey text above it")
    if sum(near(pic.at(x, y), GREEN) for x, y in green) < 100:
        raise Failure("the green lines are not drawn in full green (51, 198, 43)")
    if sum(near(pic.at(x, y), GREY) for x, y in grey) < 100:
        raise Failure("the grey lines are not drawn in full grey (180, 180, 180)")

    # Green: "TORVANEL" at (20, 20) with a gap before the two small lines
    # at 38 and 48.
    greenrows = runs(sorted({y for _, y in green}))
    first = greenrows[0]
    if not (20 <= first[0] <= 26 and first[1] < 40):
        raise Failure("the TORVANEL line does not stand at y 20: rows %s" % greenrows)
    if min(x for x, y in green if y <= first[1]) not in range(20, 23):
        raise Failure("the TORVANEL line does not start at x 20")
    smallrows = [y for _, y in green if y > first[1]]
    if not smallrows or not (38 <= min(smallrows) <= 43) or max(smallrows) not in range(52, 64):
        raise Failure("the two small green lines are not at y 38 and 48: rows %s" % greenrows)
    if not any(y >= 50 for y in smallrows):
        raise Failure("the third green line is missing")

    # Grey: three lines of the same small font, 10 rows apart from y 68,
    # each starting at x 20 with "[".
    greyrows = runs(sorted({y for _, y in grey}))
    if len(greyrows) != 3:
        raise Failure("expected three grey lines, found rows %s" % greyrows)
    lead = greyrows[0][0] - 68
    for i, (top, bottom) in enumerate(greyrows):
        if top - (68 + 10 * i) != lead or not 0 <= lead <= 4:
            raise Failure("the grey lines do not stand at y 68, 78, 88: rows %s" % greyrows)
        if min(x for x, y in grey if top <= y <= bottom) not in range(20, 23):
            raise Failure("grey line %d does not start at x 20" % (i + 1))

    # Escape on the title screen leaves, with no game played.
    game.x.down("Escape")
    try:
        game.expectexit(0, "Escape on the title screen")
    finally:
        game.x.up("Escape")
    if game.scorefile() is not None:
        raise Failure("leaving from the title screen wrote torvanel.sco")


def test_start(suite):
    """A game starts when Return is let go, and opens as it should."""
    game = suite.game().open()
    game.waitpicture("the title screen", istitle)
    game.x.down("Return")
    try:
        until = time.monotonic() + 3 * FEWFRAMES
        while time.monotonic() < until:
            if not istitle(game.picture()):
                raise Failure("the title screen went away while Return was still held")
            time.sleep(0.02)
    finally:
        game.x.up("Return")
    pic = game.waitpicture("the game to start after Return was let go", isplay)

    for x in list(LEFTTRACK) + list(RIGHTTRACK):
        for y in range(240):
            if y in range(BASETOP - 6, BASETOP + 14):
                continue  # the bases and their bullets' first steps
            if not near(pic.at(x, y), DARKGREY):
                raise Failure("track pixel (%d, %d) is %s, not dark grey" % (x, y, pic.at(x, y)))
    for x in LIFEBAR:
        for y in range(240):
            if not near(pic.at(x, y), GREEN):
                raise Failure("the life bar is not full: (%d, %d) is %s" % (x, y, pic.at(x, y)))
    if base(pic, 1) != (BASETOP, True):
        raise Failure("base 1 is not selected (orange-red rim) at y %d: %s" %
                      (BASETOP, base(pic, 1)))
    if base(pic, 0) != (BASETOP, False):
        raise Failure("base 0 is not drawn grey at y %d: %s" % (BASETOP, base(pic, 0)))

    # Score and best score: both "0" at the first game, the same glyph.
    def zeros(pic):
        score, best = ink(pic, SCOREBAND), ink(pic, BESTBAND)
        return score and score == best and max(x for x, _ in score) < 23
    game.waitpicture("the score and the best score both drawn as 0", zeros)
    game.tap("Escape")
    game.expectexit(0, "Escape in play")


def test_bases(suite):
    """Up/Down push the selected base; Left/Right choose the base."""
    # In a window scaled to fit the 800x600 screen, whole pixels only.
    game = suite.game(options=["--scale", "auto"]).open()
    if game.x.size(game.win) != (640, 480):
        raise Failure("--scale auto gave a %s window on 800x600" % (game.x.size(game.win),))
    game.startgame()

    def where(pic):
        return base(pic, 0), base(pic, 1)

    pic = game.hold("Up", "base 1 moving up",
                    lambda p: base(p, 1) and base(p, 1)[0] <= BASETOP - 20)
    if base(pic, 0) != (BASETOP, False):
        raise Failure("pushing base 1 moved or selected base 0: %s" % (where(pic),))
    game.hold("Left", "base 0 selected",
              lambda p: base(p, 0) and base(p, 0)[1] and base(p, 1) and not base(p, 1)[1])
    pic = game.hold("Down", "base 0 moving down",
                    lambda p: base(p, 0) and base(p, 0)[0] >= BASETOP + 20)
    if not base(pic, 0)[1]:
        raise Failure("base 0 lost the selection while moving")
    game.hold("Right", "base 1 selected again",
              lambda p: base(p, 1) and base(p, 1)[1] and base(p, 0) and not base(p, 0)[1])
    game.tap("Escape")
    game.expectexit(0, "Escape in play")


def test_aim(suite):
    """A turns the selected base's stream up, Z turns it down."""
    game = suite.game().open()
    game.startgame()
    first = game.waitpicture("both streams aimed below the horizon",
                             lambda p: all((slope(p, s) or 0) > 0.1 for s in (0, 1)))
    pic = game.hold("a", "base 1's stream turned upward",
                    lambda p: (slope(p, 1) or 0) < -0.2)
    # Base 0 keeps its aim: 11 to 19 degrees below the horizon.
    left = slope(pic, 0)
    if left is None or not 0.1 < left < 0.6:
        raise Failure("A turned base 0's stream too: slope %s, was %.2f" %
                      (left, slope(first, 0)))
    game.hold("z", "base 1's stream turned downward", lambda p: (slope(p, 1) or 0) > 0.5)
    game.tap("Escape")
    game.expectexit(0, "Escape in play")


def test_pause(suite):
    """P freezes the picture; P again (pressed and let go) resumes."""
    game = suite.game().open()
    game.startgame()
    game.waitpicture("bullets in flight", lambda p: slope(p, 1) is not None)
    seen = []

    def still(pic):
        seen.append(pic)
        return len(seen) > 1 and seen[-2] == pic
    game.hold("p", "the picture to stop", still)
    frozen = game.picture()
    time.sleep(FARAPART)
    if game.picture() != frozen:
        raise Failure("the picture changed while paused")
    game.x.down("p")
    try:
        time.sleep(FEWFRAMES)
        if game.picture() != frozen:
            raise Failure("the game resumed on pressing P, before it was let go")
    finally:
        game.x.up("p")
    moved = game.waitpicture("the game to resume", lambda p: p != frozen)
    game.waitpicture("the game to keep moving", lambda p: p != moved)
    game.tap("Escape")
    game.expectexit(0, "Escape in play")


def test_iconified(suite):
    """An iconified window's game waits where it is, and goes on when shown."""
    game = suite.game(options=("--frame-log", "frames")).open()
    game.startgame()
    game.waitpicture("bullets in flight", lambda p: slope(p, 1) is not None)

    def frames():
        # Written line by line under the log's temporary name while it runs.
        names = [n for n in os.listdir(game.dir) if n.startswith("frames") or ".frames" in n]
        return sum(open(os.path.join(game.dir, n)).read().count("\n") for n in names)
    game.x.hide(game.win)
    seen = []

    def stopped():
        seen.append(frames())
        time.sleep(FEWFRAMES)
        return frames() == seen[-1]
    waitfor("the game to stop while iconified", stopped)
    stood = frames()
    time.sleep(FARAPART)
    if frames() != stood:
        raise Failure("the game went on while its window was iconified")
    game.x.show(game.win)
    waitfor("the game to go on when shown", lambda: frames() > stood)
    game.x.focus(game.win)
    game.tap("Escape")
    game.expectexit(0, "Escape after being shown again")


def leaveafterscoring(suite, leave, what):
    """Plays to a score, leaves as `leave` does; the score must be kept."""
    game = suite.game().open()
    game.startgame()
    game.playuntilscored()
    leave(game)
    game.expectexit(0, what)
    saved = game.scorefile()
    if saved is None or saved < 10:
        raise Failure("%s: torvanel.sco holds %s, expected the game's score (10 or more)" %
                      (what, saved))
    return game, saved


def test_escape(suite):
    """Escape in play leaves; a better score is saved, a worse one is not."""
    def escape(game):
        game.x.down("Escape")
        game.wait("Escape in play to end the game")
        game.x.up("Escape")
    game, saved = leaveafterscoring(suite, escape, "Escape in play")

    # The next run reads it back: the best score shown is no longer "0",
    # and leaving at once, with 0 points, keeps it.
    again = suite.game(score=saved).open()
    pic = again.startgame()
    if not ink(pic, BESTBAND) or ink(pic, BESTBAND) == ink(pic, SCOREBAND):
        raise Failure("the best score shown is 0 after a game that scored %d" % saved)
    again.tap("Escape")
    again.expectexit(0, "Escape in play")
    if again.scorefile() != saved:
        raise Failure("a game of 0 points changed the best score %d to %s" %
                      (saved, again.scorefile()))

    # A game that scores but stays below the best leaves the file alone.
    third = suite.game(score=1000000).open()
    third.startgame()
    third.playuntilscored()
    third.tap("Escape")
    third.expectexit(0, "Escape in play")
    if third.scorefile() != 1000000:
        raise Failure("a score below the best overwrote torvanel.sco: %s" % third.scorefile())


def test_close(suite):
    """Closing the window as a window manager does ends the game, score kept."""
    leaveafterscoring(suite, lambda game: game.x.close(game.win), "closing the window")


def test_sigterm(suite):
    """SIGTERM during play ends the game, score kept."""
    leaveafterscoring(suite, lambda game: game.proc.send_signal(signal.SIGTERM), "SIGTERM")


def test_sighup(suite):
    """SIGHUP (the terminal closed) during play ends the game, score kept."""
    leaveafterscoring(suite, lambda game: game.proc.send_signal(signal.SIGHUP), "SIGHUP")


def test_closeheld(suite):
    """A window closed while Return or P is held: the game does not wait for
    the key's release, and a game in progress keeps its score."""
    def closeholding(game, key, what):
        game.x.down(key)
        try:
            time.sleep(FEWFRAMES)  # the game now waits for the key's release
            game.x.close(game.win)
            game.expectexit(0, what)
        finally:
            game.x.up(key)

    game = suite.game().open()
    game.waitpicture("the title screen", istitle)
    closeholding(game, "Return", "closing the window with Return held on the title")
    if game.scorefile() is not None:
        raise Failure("a close on the title wrote torvanel.sco: %s" % game.scorefile())

    game = suite.game().open()
    game.startgame()
    game.playuntilscored()
    closeholding(game, "p", "closing the window with P held in play")
    if (game.scorefile() or 0) < 10:
        raise Failure("closing with P held: torvanel.sco holds %s, expected the game's score "
                      "(10 or more)" % game.scorefile())


def test_nofont(suite):
    """No torvanel.ttf: one line on stderr, status 1, no window."""
    game = suite.game(withfont=False)
    game.expectexit(1, "starting without torvanel.ttf")
    lines = game.errors().splitlines()
    if len(lines) != 1 or "torvanel.ttf" not in lines[0]:
        raise Failure("expected one line naming torvanel.ttf on stderr, got %r" % lines)


def test_scaled(suite):
    """sdl12-compat's SDL12COMPAT_WINDOW_SCALING=2 doubles the window."""
    if not suite.args.sdl12compat:
        raise Failure("the scaled window is a feature of sdl12-compat; run with --sdl12compat")
    # Nearest-pixel scaling keeps every game pixel a sharp 2x2 square (the
    # default, linear, blurs the edges), so the picture reads back exactly.
    game = suite.game(env={"SDL12COMPAT_WINDOW_SCALING": "2",
                           "SDL12COMPAT_SCALE_METHOD": "nearest"},
                      options=["--scale", "1"]).open()
    title = game.waitpicture("the title screen in the doubled window", istitle)
    if not title.scaled:
        raise Failure("the picture was not read from a scaled window")
    if game.x.size(game.win) != (640, 480):
        raise Failure("the window is %s, expected 640x480" % (game.x.size(game.win),))
    game.tap("Escape")
    game.expectexit(0, "Escape on the title screen")


def pngsize(path):
    """(width, height) of a PNG file, or None if it is not one (yet)."""
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def test_screenshot(suite):
    """F12 saves the unscaled picture as the next free torvanel-NNNN.png."""
    game = suite.game(options=["--scale", "auto"]).open()
    game.waitpicture("the title screen", istitle)
    with open(os.path.join(game.dir, "torvanel-0001.png"), "wb") as f:
        f.write(b"taken")
    for name in ("torvanel-0002.png", "torvanel-0003.png"):
        # Apart, as a hand would press them: SDL takes a release and a press
        # within 2 ms for a key's auto-repeat and drops both.
        time.sleep(FEWFRAMES)
        game.tap("F12")
        path = os.path.join(game.dir, name)
        size = waitfor(name, lambda: pngsize(path))
        if size != (320, 240):
            raise Failure("%s is %dx%d, expected the unscaled 320x240" % ((name,) + size))
    with open(os.path.join(game.dir, "torvanel-0001.png"), "rb") as f:
        if f.read() != b"taken":
            raise Failure("a screenshot overwrote torvanel-0001.png")
    # Said with the folder, wherever the game runs.
    want = "".join("torvanel: saved %s\n" % os.path.join(os.path.realpath(game.dir), name)
                   for name in ("torvanel-0002.png", "torvanel-0003.png"))
    if game.said() != want:
        raise Failure("F12 said %r, expected %r" % (game.said(), want))
    game.waitpicture("the title screen after the screenshots", istitle)
    game.tap("Escape")
    game.expectexit(0, "Escape after the screenshots")


def test_fullscreen(suite):
    """Alt+Enter goes fullscreen and back, and never starts a game."""
    game = suite.game(options=["--scale", "auto"]).open()
    game.waitpicture("the title screen", istitle)

    def windowsize():
        found = game.x.windows("TORVANEL")
        return game.x.size(found[0]) if found else None

    for want in ((800, 600), (640, 480)):
        time.sleep(FEWFRAMES)
        game.x.down("Alt_L")
        try:
            game.tap("Return")
            waitfor("a %dx%d window after Alt+Enter" % want, lambda: windowsize() == want)
        finally:
            game.x.up("Alt_L")
        game.win = game.x.windows("TORVANEL")[0]
        game.x.focus(game.win)
    # Long enough for a START taken from the Return to have started a game.
    time.sleep(FARAPART)
    pic = game.waitpicture("a picture back in the window", lambda p: istitle(p) or isplay(p))
    if isplay(pic):
        raise Failure("Alt+Enter started a game")
    game.tap("Escape")
    game.expectexit(0, "Escape after going fullscreen and back")


def test_settingskeys(suite):
    """keys.start = space in torvanel.conf: Space starts a game, Return no
    longer does; the window's title names the key that leaves."""
    game = suite.game(settings="# Space to start\nkeys.start = space\nkeys.leave = q\n").open()
    game.waitpicture("the title screen", istitle)
    if game.x.title(game.win) != "TORVANEL (Q leaves)":
        raise Failure("the window's title is %r" % game.x.title(game.win))
    game.tap("Return")
    time.sleep(FARAPART)
    if not istitle(game.picture()):
        raise Failure("Return started a game with keys.start = space")
    game.tap("space")
    game.waitpicture("the game to start on Space", isplay)
    game.tap("Escape")
    time.sleep(FARAPART)
    if game.proc.poll() is not None:
        raise Failure("Escape still left with keys.leave = q")
    game.tap("q")
    game.expectexit(0, "Q in play")


def placed(window):
    """(scale, left, top) of the game's picture in a window's pixels, or None:
    the largest whole scale that fits, centred, black around it, every game
    pixel a whole square of one colour."""
    w, h, rgb = window
    n = min(w // WIDTH, h // HEIGHT)
    left, top = (w - WIDTH * n) // 2, (h - HEIGHT * n) // 2

    def at(x, y):
        i = 3 * (y * w + x)
        return rgb[i:i + 3]
    black = bytes(3)
    for y in range(0, h, 7):
        for x in list(range(0, left)) + list(range(left + WIDTH * n, w)):
            if at(x, y) != black:
                return None
    for x in range(0, w, 7):
        for y in list(range(0, top)) + list(range(top + HEIGHT * n, h)):
            if at(x, y) != black:
                return None
    for gy in range(0, HEIGHT, 3):
        for gx in range(0, WIDTH, 3):
            c = at(left + gx * n, top + gy * n)
            if any(at(left + gx * n + dx, top + gy * n + dy) != c
                   for dx in (0, n - 1) for dy in (0, n - 1)):
                return None
    return n, left, top


def shownpicture(game, screen=False):
    """The game's picture wherever it sits in the window (or on the whole
    screen: SDL 1.2 shows fullscreen in a window of its own, untitled), or
    None while it is not placed as it should be."""
    got = game.x.pixels(game.x.root if screen else game.win)
    where = placed(got) if got else None
    if where is None:
        return None
    w, _, rgb = got
    n, left, top = where
    out = bytearray()
    for y in range(HEIGHT):
        row = 3 * ((top + y * n) * w + left)
        for x in range(WIDTH):
            out += rgb[row + 3 * x * n:row + 3 * x * n + 3]
    return Picture(bytes(out), n > 1)


def test_resize(suite):
    """The window can be resized: the picture at the largest whole scale that
    fits, centred on black, never smaller than 320x240; the size comes back
    at the next start, over --default-scale."""
    game = suite.game(options=["--default-scale", "2"]).open()
    title = game.waitpicture("the title screen", istitle)
    if game.x.size(game.win) != (640, 480):
        raise Failure("--default-scale 2 with nothing kept gave %s" % (game.x.size(game.win),))
    low, high = game.x.sizelimits(game.win)
    if high is not None and high == low:
        raise Failure("the window's size hints forbid resizing: min %s, max %s" % (low, high))
    # sdl12-compat's SDL2 keeps the hints its own; there only the game's own
    # floor below holds.
    if not suite.args.sdl12compat and low != (WIDTH, HEIGHT):
        raise Failure("the window asks for a smallest size of %s, not 320x240" % (low,))
    # The screen is 800x600: a window can take the whole of it.
    for size, scale in (((700, 560), 2), ((200, 150), 1), ((960, 720), 2), ((651, 499), 2)):
        game.x.resize(game.win, *size)
        want = (min(max(size[0], WIDTH), 800), min(max(size[1], HEIGHT), 600))
        waitfor("a %dx%d window" % want, lambda: game.x.size(game.win) == want)

        def shown():
            got = game.x.pixels(game.win)
            if got is None or (got[0], got[1]) != want or (placed(got) or (0,))[0] != scale:
                return False
            return shownpicture(game) == title
        waitfor("the title at %dx, whole pixels, centred in %dx%d" % ((scale,) + want), shown)
    game.tap("Escape")
    game.expectexit(0, "Escape after resizing")
    again = suite.game(dir=game.dir, options=["--default-scale", "2"]).open()
    if again.x.size(again.win) != (651, 499):
        raise Failure("the next start's window is %s, not the 651x499 it was left" %
                      (again.x.size(again.win),))
    # A key pressed before the game shows its window is lost.
    waitfor("the title in the remembered window", lambda: shownpicture(again) == title)
    again.tap("Escape")
    again.expectexit(0, "Escape in the remembered window")
    third = suite.game(dir=game.dir, options=["--scale", "2"]).open()
    if third.x.size(third.win) != (640, 480):
        raise Failure("--scale 2 gave %s, not 640x480" % (third.x.size(third.win),))
    waitfor("the title at --scale 2", lambda: shownpicture(third) == title)
    third.tap("Escape")
    third.expectexit(0, "Escape with --scale 2")


def test_remembered(suite):
    """Fullscreen, chosen with Alt+Enter, comes back at the next start, and
    so does the window after leaving it; --window overrides it for a run."""
    def windowsize():
        found = game.x.windows("TORVANEL")
        return game.x.size(found[0]) if found else None

    def titleshown(game, full):
        return istitle(shownpicture(game, full) or Picture(bytes(3 * WIDTH * HEIGHT), 0))

    def switch(game, what, size):
        """Alt+Enter until the window has `size`, then Escape leaves."""
        time.sleep(FEWFRAMES)
        game.x.down("Alt_L")
        try:
            game.tap("Return")
        finally:
            game.x.up("Alt_L")
        waitfor("%s after Alt+Enter" % what, lambda: windowsize() == size)
        game.win = game.x.windows("TORVANEL")[0]
        game.x.focus(game.win)
        game.tap("Escape")
        game.expectexit(0, "Escape in %s" % what)

    game = suite.game().open()
    game.waitpicture("the title screen", istitle)
    switch(game, "fullscreen", (800, 600))
    for options, want in (([], (800, 600)), (["--window"], (320, 240)), ([], (800, 600))):
        game = suite.game(dir=game.dir, options=options).open()
        if windowsize() != want:
            raise Failure("started with %s: %s, expected %s" % (options, windowsize(), want))
        full = want != (WIDTH, HEIGHT)
        waitfor("the title screen, started with %s" % options, lambda: titleshown(game, full))
        game.tap("Escape")
        game.expectexit(0, "Escape, started with %s" % options)
    game = suite.game(dir=game.dir).open()
    waitfor("the title screen in fullscreen", lambda: titleshown(game, True))
    switch(game, "the window", (320, 240))
    game = suite.game(dir=game.dir).open()
    if windowsize() != (320, 240):
        raise Failure("the window left last time came back as %s" % (windowsize(),))
    waitfor("the title screen in the window", lambda: titleshown(game, False))
    game.tap("Escape")
    game.expectexit(0, "Escape")


TESTS = {name[5:]: f for name, f in globals().items() if name.startswith("test_")}


class Suite:
    def __init__(self, args):
        self.args = args
        self.games = []
        self.x = None

    def game(self, **kw):
        g = Game(self, **kw)
        self.games.append(g)
        return g

    def run(self, test):
        with Xserver() as self.x:
            try:
                TESTS[test](self)
            finally:
                for g in self.games:
                    g.kill()


RUNTIMES = {"classic": "the classic SDL 1.2", "compat": "sdl12-compat"}
SKIPPED = 77


def runtimeasked(args):
    if getattr(args, "sdl12compat", None):
        return "compat"
    if getattr(args, "classic", None):
        return "classic"
    return None


def systemruntime():
    """The SDL 1.2 the system's loader finds: sdl12-compat says 1.2.50 on."""
    lib = ctypes.CDLL("libSDL-1.2.so.0")
    lib.SDL_Linked_Version.restype = ctypes.POINTER(ctypes.c_uint8 * 3)
    return "compat" if lib.SDL_Linked_Version().contents[2] >= 50 else "classic"


def findruntime(args):
    """Sets args.load to the folder to load the runtime asked for from (None:
    the system's); None, or the status to leave with when it is not here."""
    wanted = runtimeasked(args)
    args.load = None
    if wanted is None:
        return None
    folder = args.sdl12compat if wanted == "compat" else args.classic
    if os.path.exists(os.path.join(folder, "libSDL-1.2.so.0")):
        args.load = folder
        return None
    if systemruntime() == wanted:
        return None
    print("e2e: %s is not on this machine: bash tools/sdl12.sh %s fetches it into %s" %
          (RUNTIMES[wanted], os.path.dirname(os.path.abspath(folder)), folder))
    if os.environ.get("TORVANEL_ALL_RUNTIMES"):
        print("e2e: FAILED: TORVANEL_ALL_RUNTIMES is set, so every runtime must be here",
              file=sys.stderr)
        return 1
    print("e2e: skipped")
    return SKIPPED


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--sdl12compat", help="directory sdl12-compat may be in")
    parser.add_argument("--classic", help="directory the classic SDL 1.2 may be in")
    parser.add_argument("test", choices=sorted(TESTS))
    args = parser.parse_args()
    for path in (args.program, args.font):
        if not os.path.exists(path):
            print("e2e: %s does not exist" % path, file=sys.stderr)
            return 1
    status = findruntime(args)
    if status is not None:
        return status
    started = time.monotonic()
    try:
        Suite(args).run(args.test)
    except Failure as failure:
        print("e2e %s: FAILED: %s" % (args.test, failure), file=sys.stderr)
        return 1
    print("e2e %s: passed in %.1f s" % (args.test, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
