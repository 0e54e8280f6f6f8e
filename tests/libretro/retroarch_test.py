#!/usr/bin/env python3
"""The core in Debian's RetroArch, as a player's RetroArch runs it.

Headless (every driver "null"): a golden run given as content shows, after N
frames, the picture the tests' own frontend shows then, one of the golden
run's (RetroArch's screenshot, the 16-bit picture widened to 24 bits,
narrowed back); its best score lands in
RetroArch's save folder; a second run reads it. On Xvfb (the "keys" case):
RetroArch's own X11 input reads real key presses (xdotool) that start and
play a game.

Every RetroArch runs in a scratch home with a configuration of its own and
ends by itself: after --max-frames, or when the core asks it to shut down.

  retroarch_test.py CASE --core SO --corerun EXE --padscript EXE --replays DIR
  retroarch_test.py installed --core FOLDER --info FOLDER ...  (the core as
      installed: RetroArch finds it by its name in FOLDER)
"""
import argparse
import os
import queue
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xdriver  # noqa: E402  (the end-to-end suite's X server and window reads)

LIMIT = 120  # seconds any one RetroArch may take before the test fails


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def readpng(path):
    """Width, height and rows of RGB bytes of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is no PNG")
    pos, idat = 8, b""
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                fail("%s: a PNG of another kind (depth %d, colour type %d)" % (path, depth, ctype))
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    bpp = 3 if ctype == 2 else 4
    stride = w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[x] for x in range(stride) if x % bpp < 3))
        prev = line
    return w, h, rows


def picturecrc(path):
    """The CRC-32 of the RGB565 picture a screenshot was widened from."""
    w, h, rows = readpng(path)
    if (w, h) != (320, 240):
        fail("%s is %dx%d, not 320x240" % (path, w, h))
    out = bytearray()
    for row in rows:
        for x in range(w):
            r, g, b = row[3 * x:3 * x + 3]
            out += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
    return "%08x" % (zlib.crc32(bytes(out)) & 0xFFFFFFFF)


class Scratch:
    """A home, a save and a system folder, and RetroArch's configuration."""

    def __init__(self, root, drivers, settings=None):
        self.root = root
        self.home = os.path.join(root, "home")
        self.saves = os.path.join(root, "saves")
        self.system = os.path.join(root, "system")
        for d in (self.home, self.saves, self.system):
            os.makedirs(d, exist_ok=True)
        self.config = os.path.join(root, "retroarch.cfg")
        with open(self.config, "w") as f:
            f.write('savefile_directory = "%s"\n' % self.saves)
            f.write('system_directory = "%s"\n' % self.system)
            f.write('savestate_directory = "%s"\n' % os.path.join(root, "states"))
            f.write('screenshot_directory = "%s"\n' % root)
            f.write('sort_savefiles_enable = "false"\n')
            f.write('sort_savefiles_by_content_enable = "false"\n')
            f.write('config_save_on_exit = "false"\n')
            f.write('pause_nonactive = "false"\n')
            # The core's shutdown ends RetroArch, not a dummy core in its place.
            f.write('load_dummy_on_core_shutdown = "false"\n')
            for key, value in (settings or {}).items():
                f.write('%s = "%s"\n' % (key, value))
        self.drivers = os.path.join(root, "drivers.cfg")
        with open(self.drivers, "w") as f:
            for key, value in drivers.items():
                f.write('%s = "%s"\n' % (key, value))

    def score(self):
        path = os.path.join(self.saves, "torvanel", "torvanel.sco")
        return open(path, "rb").read() if os.path.exists(path) else None

    def environment(self, extra=None):
        env = dict(os.environ)
        env.update({"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, ".config")})
        env.update(extra or {})
        return env

    def command(self, core, content, frames, shot):
        """RetroArch with this configuration; the core by its file or its name.
        With GameMode's library installed (RetroArch recommends it) RetroArch
        1.14 aborts where there is no session bus: then it gets one of its
        own, which ends with it."""
        cmd = [] if os.environ.get("DBUS_SESSION_BUS_ADDRESS") else ["dbus-run-session", "--"]
        cmd += ["retroarch", "-v", "--config=" + self.config, "--appendconfig=" + self.drivers,
               "-L", core]
        if content:
            cmd.append(content)
        if frames:
            cmd.append("--max-frames=%d" % frames)
        if shot:
            cmd += ["--max-frames-ss", "--max-frames-ss-path=" + shot]
        return cmd

    def run(self, core, content, frames, shot=None):
        """Runs RetroArch to its end; returns its log."""
        cmd = self.command(core, content, frames, shot)
        try:
            p = subprocess.run(cmd, env=self.environment(), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            fail("RetroArch did not end within %d s: %s" % (LIMIT, " ".join(cmd)))
        log = p.stdout.decode(errors="replace")
        if p.returncode != 0:
            fail("RetroArch exited with %d:\n%s" % (p.returncode, log))
        return log


HEADLESS = {"video_driver": "null", "audio_driver": "null", "input_driver": "null",
            "menu_driver": "null", "video_gpu_screenshot": "false"}


class Test:
    def __init__(self, args, root):
        self.args = args
        self.root = root
        self.pad = os.path.join(args.replays, "lost.pad")
        self.frames = open(os.path.join(args.replays, "lost.frames")).read().split()
        self.sco = open(os.path.join(args.replays, "lost.sco"), "rb").read()
        self.content = os.path.join(root, "lost.rpl")
        subprocess.run([args.padscript, "replay", self.pad, self.content], check=True)

    def corerun(self, frames, save, core=None):
        """The CRCs and the score file the tests' own frontend gets."""
        os.makedirs(save, exist_ok=True)
        out = subprocess.run([self.args.corerun, core or self.args.core, self.pad, "--content",
                              self.content, "--save", save, "--frames", str(frames)],
                             check=True, stdout=subprocess.PIPE, timeout=LIMIT).stdout
        path = os.path.join(save, "torvanel", "torvanel.sco")
        return out.decode().split(), open(path, "rb").read() if os.path.exists(path) else None

    def shown(self, frames, save, core=None):
        """The picture the tests' own frontend shows after `frames` frames,
        the golden run's by its place, and the score file then."""
        seen, sco = self.corerun(frames, save, core)
        if seen != self.frames[:len(seen)]:
            fail("the tests' own frontend shows pictures the golden run has not")
        return seen[-1], len(seen), sco

    def polls(self):
        """The recording's polls: the core takes one a frame."""
        n = 0
        for line in open(self.pad).read().replace(";", "\n").splitlines():
            words = line.split("#")[0].split()
            if words and words[0].isdigit():
                n += int(words[0])
        return n

    def headless(self):
        """600 frames: the picture then; the score as the game had it then."""
        s = Scratch(os.path.join(self.root, "ra"), HEADLESS)
        shot = os.path.join(self.root, "600.png")
        log = s.run(self.args.core, self.content, 600, shot)
        got = picturecrc(shot)
        want, place, sco = self.shown(600, os.path.join(self.root, "own"))
        if got != want:
            fail("frame 600 shows %s, the golden run's picture %d is %s\n%s"
                 % (got, place, want, log))
        if s.score() != sco:
            fail("the score file in RetroArch's save folder is %r, the core alone leaves %r"
                 % (s.score(), sco))
        print("frame 600 %s as recorded (picture %d); score file %s as the core alone leaves it"
              % (got, place, sco.hex() if sco else "(none)"))

    def wholerun(self):
        """The whole recording: RetroArch ends when it is over, the golden
        run's best score in its save folder; a second RetroArch reads it."""
        s = Scratch(os.path.join(self.root, "ra"), HEADLESS)
        shot = os.path.join(self.root, "never.png")
        s.run(self.args.core, self.content, self.polls() + 100, shot)
        if os.path.exists(shot):
            fail("RetroArch ran to --max-frames: the core did not ask it to shut down")
        if s.score() != self.sco:
            fail("the score file is %r, the golden run's is %r" % (s.score(), self.sco))
        # The second run starts with that best score: the core alone, given
        # the same file, draws the same picture, and the golden run does not.
        own = os.path.join(self.root, "own")
        os.makedirs(os.path.join(own, "torvanel"))
        shutil.copy(os.path.join(s.saves, "torvanel", "torvanel.sco"),
                    os.path.join(own, "torvanel", "torvanel.sco"))
        want, _ = self.corerun(600, own)
        second = os.path.join(self.root, "second.png")
        s.run(self.args.core, self.content, 600, second)
        got = picturecrc(second)
        if got != want[-1] or got == self.frames[len(want) - 1]:
            fail("the second run's frame 600 is %s: with the best score it is %s, without %s"
                 % (got, want[-1], self.frames[len(want) - 1]))
        print("score file %s as recorded; the second run shows it (frame 600 %s)"
              % (self.sco.hex(), got))


    def installed(self):
        """The installed core, loaded by its name from the folders Debian's
        RetroArch looks in (here the unpacked package's)."""
        s = Scratch(os.path.join(self.root, "ra"), HEADLESS,
                    {"libretro_directory": self.args.core, "libretro_info_path": self.args.info,
                     "core_info_cache_enable": "false"})
        shot = os.path.join(self.root, "60.png")
        log = s.run("torvanel", self.content, 60, shot)
        if not re.search(r'"torvanel" matches core file "%s/torvanel_libretro.so"'
                         % re.escape(self.args.core), log):
            fail("RetroArch did not find the core by its name in %s:\n%s" % (self.args.core, log))
        got = picturecrc(shot)
        want, place, _ = self.shown(60, os.path.join(self.root, "own"),
                                    os.path.join(self.args.core, "torvanel_libretro.so"))
        if got != want:
            fail("frame 60 shows %s, the golden run's picture %d is %s" % (got, place, want))
        print("found as torvanel in %s; frame 60 %s as recorded" % (self.args.core, got))


    def keys(self):
        """RetroArch's own input on Xvfb: real key presses through xdotool
        start a game, select and move a base, and L + R leaves. Each step
        waits for what the player would see; the frames in between are
        counted by RetroArch's answers to GET_STATUS on its standard input,
        one runloop pass each."""
        if shutil.which("xdotool") is None:
            fail("no xdotool here (tools/libretro.sh installs it)")
        with xdriver.Xserver() as x:
            # GL on X11 (Mesa's software GLX), not SDL 2: RetroArch 1.20's
            # SDL 2 video (Debian 13) asks X for its screen saver through a
            # display it never opened, and crashes unless a D-Bus screen
            # saver answers first. GL opens its own, and its X11 input reads
            # that window's keys. The info file is found, as installed:
            # without it 1.20 crashes answering GET_STATUS (no system id).
            folder = os.path.dirname(os.path.abspath(self.args.core))
            s = Scratch(os.path.join(self.root, "ra"),
                        {"video_driver": "gl", "input_driver": "x", "audio_driver": "null",
                         "menu_driver": "null", "video_scale": "1", "video_smooth": "false",
                         "video_fullscreen": "false", "stdin_cmd_enable": "true"},
                        {"libretro_directory": folder, "libretro_info_path": folder,
                         "core_info_cache_enable": "false"})
            env = s.environment(x.env())
            # Its answers come line by line only if its output is line-buffered.
            proc = subprocess.Popen(["stdbuf", "-oL"] + s.command(self.args.core, None, None, None),
                                    env=env,
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, preexec_fn=xdriver.dieswithparent)
            lines = queue.Queue()
            log = []

            def reader():
                for raw in proc.stdout:
                    line = raw.decode(errors="replace")
                    log.append(line)
                    if line.startswith("GET_STATUS"):
                        lines.put(line)
                lines.put(None)

            threading.Thread(target=reader, daemon=True).start()
            try:
                try:
                    self.play(x, proc, lines, env)
                except (SystemExit, xdriver.Failure):
                    # What RetroArch said is what tells why.
                    sys.stdout.write("RetroArch's log:\n" + "".join(log[-60:]))
                    raise
                try:
                    status = proc.wait(LIMIT)
                except subprocess.TimeoutExpired:
                    fail("RetroArch did not leave on L + R")
                if status != 0 or "[Environ]: SHUTDOWN" not in "".join(log):
                    fail("RetroArch ended with %d, not on the core's shutdown:\n%s"
                         % (status, "".join(log)))
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
        print("keys started a game, selected and moved a base; L + R left")

    def play(self, x, proc, lines, env):
        def frame():
            """Returns once RetroArch has gone round its loop once more."""
            proc.stdin.write(b"GET_STATUS\n")
            proc.stdin.flush()
            try:
                if lines.get(timeout=LIMIT) is None:
                    fail("RetroArch ended early")
            except queue.Empty:
                fail("RetroArch stopped answering")

        def key(action, *names):
            subprocess.run(["xdotool", action] + list(names), env=env, check=True)

        window = xdriver.waitfor("RetroArch's window", lambda: next(
            (w for w in x._children(x.root) if (x._name(w) or "").startswith("RetroArch")
             and x.size(w) == (320, 240)), None), LIMIT)
        x.focus(window)

        def until(what, condition, frames=600):
            for _ in range(frames):
                frame()
                picture = x.capture(window)
                if picture is not None and condition(picture):
                    return picture
            fail("no %s after %d frames" % (what, frames))

        def near(colour, want):
            return all(abs(a - b) <= 8 for a, b in zip(colour, want))

        ORANGERED = (220, 71, 25)

        def selected(picture, left):
            """The top row of the selected base's outline, if it is that one."""
            x0 = 151 if left else 163
            for y in range(240):
                if near(picture.at(x0, y), ORANGERED):
                    return y
            return None

        title = until("title screen", lambda p: near(p.at(21, 26), (51, 198, 43)) or
                      any(near(c, (51, 198, 43)) for _, _, c in p.pixels(20, 20, 120, 40)))
        key("keydown", "Return")
        for _ in range(3):
            frame()
        key("keyup", "Return")
        start = until("game after START", lambda p: selected(p, False) is not None and p != title)
        top = selected(start, False)
        key("keydown", "Up")
        until("base thrust up", lambda p: (selected(p, False) or 240) < top - 10)
        key("keyup", "Up")
        key("keydown", "Left")
        for _ in range(3):
            frame()
        key("keyup", "Left")
        until("left base selected", lambda p: selected(p, True) is not None)
        key("keydown", "q", "w")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["headless", "wholerun", "keys", "installed"])
    for option in ("--core", "--corerun", "--padscript", "--replays"):
        parser.add_argument(option, required=True)
    parser.add_argument("--info")
    args = parser.parse_args()
    for tool in ("retroarch", "dbus-run-session"):
        if shutil.which(tool) is None:
            fail("no %s here (tools/libretro.sh installs Debian's)" % tool)
    root = tempfile.mkdtemp(prefix="torvanel-retroarch-")
    try:
        test = Test(args, root)
        getattr(test, args.case)()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
