#!/usr/bin/env python3
"""Plays the golden runs live, as a player would, and records them.

    record-goldens.py --program P --font F --fakepad LIB --padscript TOOL OUTDIR [NAME...]

The game runs in a private X server driven by the end-to-end suite's own
driver (tests/e2e/xdriver.py): real key presses through XTest, the window
read back. Nothing sleeps: a key is held for a number of the game's polls,
counted in the read log of the fake pad (an empty joystick whose every read
is logged), and the script waits for what the screen or the frame log shows.
Each recording must play back headless exactly as it was seen live; then it
is written to OUTDIR/NAME.pad as a pad script.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import e2e  # noqa: E402
from xdriver import PATIENCE, Failure, Xserver, waitfor  # noqa: E402

# The game polls 60 times a second.
SECOND = 60
GAP = 18  # polls between one key's release and the next press


class Live(e2e.Game):
    """One recorded run, in its own scratch folder, its pad's reads logged."""

    def __init__(self, suite, name):
        super().__init__(suite, env={"LD_PRELOAD": os.path.abspath(suite.args.fakepad),
                                     "FAKEPAD_SCRIPT": "then none",
                                     "FAKEPAD_LOG": "reads.log"},
                         options=["--scale", "2", "--record", name + ".rpl",
                                  "--frame-log", "frames.log"])
        suite.games.append(self)
        self.name = name
        self.offset, self.last = 0, -1
        self.open()
        self.waitpicture("the title screen", e2e.istitle)

    def path(self, name):
        return os.path.join(self.dir, name)

    def poll(self):
        """The number of the game's latest poll, from the fake pad's log."""
        try:
            with open(self.path("reads.log"), "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return self.last
        whole = data[:data.rfind(b"\n") + 1]
        self.offset += len(whole)
        words = whole.split()
        if words:
            self.last = int(words[-2])  # the last line is "poll button"
        return self.last

    def waitpoll(self, poll):
        def reached():
            if self.proc.poll() is not None:
                raise Failure("the game ended while waiting for poll %d" % poll)
            return self.poll() >= poll
        waitfor("poll %d" % poll, reached)

    def idle(self, polls):
        """Lets the game run `polls` polls with nothing pressed."""
        self.waitpoll(self.poll() + polls)

    def press(self, keys, polls, gap=GAP):
        """Holds the keys for `polls` polls, then lets the game see them go."""
        for key in keys:
            self.x.down(key)
        # The poll after the next one is the first sure to see the keys.
        self.waitpoll(self.poll() + 1 + polls)
        for key in keys:
            self.x.up(key)
        self.idle(gap)

    def leave(self, keys):
        """Holds the keys until the program has left."""
        for key in keys:
            self.x.down(key)
        try:
            self.expectexit(0, "%s: leaving with %s" % (self.name, " + ".join(keys)))
        finally:
            for key in keys:
                self.x.up(key)

    def frames(self):
        """The frame log, under its temporary name while the game runs."""
        names = [n for n in os.listdir(self.dir) if n.startswith("frames.log.unfinished-")]
        path = self.path(names[0] if names else "frames.log")
        with open(path) as f:
            return f.read().splitlines()

    def start(self):
        """Return on the title screen; the game starts on its release."""
        self.press(["Return"], 9)
        self.waitpicture("the game to start", e2e.isplay)

    def waittitle(self):
        """Waits until a game in play has ended: the title's picture again."""
        shown = len(self.frames())

        def back():
            if self.proc.poll() is not None:
                raise Failure("the game ended while waiting for the title screen")
            frames = self.frames()
            return len(frames) > shown and frames[-1] == frames[0]
        waitfor("the game to end", back, timeout=4 * PATIENCE)


def run_lost(game):
    """one game played without touching anything, lost to the blocks"""
    game.idle(SECOND)
    game.start()
    game.waittitle()
    game.idle(SECOND // 2)
    game.leave(["Escape"])


def run_controls(game):
    """thrust both ways, both bases, the aim turned to both limits, L + R in play"""
    game.idle(SECOND // 2)
    game.start()
    for keys, polls in ((["Up"], 36), (["Down"], 72), (["a"], 150), (["Left"], 12),
                        (["Down"], 48), (["z"], 210), (["Up"], 30), (["Right"], 12),
                        (["z"], 210), (["a"], 60), (["Left", "Right"], 18), (["Down"], 24)):
        game.press(keys, polls)
    game.leave(["Shift_L", "Shift_R"])


def run_pause(game):
    """a pause and resume, then L + R inside a second pause"""
    game.idle(SECOND // 2)
    game.start()
    game.press(["Up"], 30)
    game.press(["p"], 9)
    game.idle(SECOND + SECOND // 2)
    game.press(["p"], 9)
    game.press(["a"], 30)
    game.press(["p"], 9)
    game.idle(SECOND)
    game.leave(["Escape"])


def run_twogames(game):
    """a game lost, then a second one ended by closing the window"""
    game.idle(SECOND // 2)
    game.start()
    game.press(["z"], SECOND)
    game.waittitle()
    game.idle(SECOND)
    game.start()
    game.press(["Left"], 12)
    game.press(["Down"], SECOND)
    game.idle(2 * SECOND)
    game.x.close(game.win)
    game.expectexit(0, "twogames: closing the window")


RUNS = {name[4:]: f for name, f in globals().items() if name.startswith("run_")}


def playback(args, replay, workdir):
    """The frame log of a replay played headless and unpaced."""
    os.symlink(os.path.abspath(args.font), os.path.join(workdir, "torvanel.ttf"))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy")
    subprocess.run([os.path.abspath(args.program), "--replay", replay, "--fast",
                    "--frame-log", "frames.log"], cwd=workdir, env=env, check=True)
    with open(os.path.join(workdir, "frames.log")) as f:
        return f.read().splitlines()


def record(suite, name):
    args = suite.args
    game = Live(suite, name)
    try:
        RUNS[name](game)
        live = game.frames()
        replay = game.path(name + ".rpl")
        check = tempfile.mkdtemp(prefix="torvanel-check-")
        try:
            if playback(args, replay, check) != live:
                raise Failure("%s does not play back as it was played" % name)
        finally:
            shutil.rmtree(check, ignore_errors=True)
        script = subprocess.run([args.padscript, "text", replay], check=True,
                                capture_output=True, text=True).stdout
        with open(os.path.join(args.outdir, name + ".pad"), "w") as f:
            f.write("# %s\n%s" % (RUNS[name].__doc__, script))
        print("%s: %d frames live, the same played back" % (name, len(live)))
    finally:
        game.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--program", "--font", "--fakepad", "--padscript"):
        parser.add_argument(option, required=True)
    parser.add_argument("outdir")
    parser.add_argument("runs", nargs="*", help="of %s (all if none)" % ", ".join(sorted(RUNS)))
    args = parser.parse_args()
    unknown = [r for r in args.runs if r not in RUNS]
    if unknown:
        parser.error("no run named %s" % ", ".join(unknown))
    args.sdl12compat = None
    suite = e2e.Suite(args)
    try:
        with Xserver() as suite.x:
            for name in args.runs or sorted(RUNS):
                record(suite, name)
    except (Failure, subprocess.CalledProcessError) as failure:
        print("record-goldens: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
