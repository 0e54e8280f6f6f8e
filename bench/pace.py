#!/usr/bin/env python3
"""Pace and CPU of the real program under a 1920x1080 24-bit Xvfb, on each
SDL 1.2 runtime and each of sdl12-compat's presenting paths, in the window
tools/play.sh opens (--scale auto) and in the plain one (--scale 1), beside
the floor: a program presenting a window of the same size through the same
pixel path, with no game.

    pace.py PROGRAM FONT SHIM FLOOR [SDL12COMPAT_DIR]

SHIM is the flipclock LD_PRELOAD library: it logs the time of every
presented frame. CPU is read from /proc/PID/task/*/schedstat. Prints a
table; asserts nothing.
"""
import os
import struct
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import e2e  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cputime(pid):
    """Seconds on a CPU so far, all threads: from schedstat (nanoseconds)
    where the kernel keeps it, else from stat (clock ticks)."""
    try:
        total = 0
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (OSError, ValueError):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def flips(path):
    with open(path, "rb") as f:
        data = f.read()
    return [t / 1e9 for t in struct.unpack("<%dq" % (len(data) // 8), data)]


def phase(game, xpid, seconds, keys=(), playing=False):
    """(seconds, game's CPU share, Xvfb's CPU share, flip times) over a span,
    holding each of the keys in turn for half a second (none: just wait).
    With playing, the span ends early if the game does."""
    c0, x0, t0 = cputime(game.proc.pid), cputime(xpid), time.monotonic()
    turn = 0
    while time.monotonic() < t0 + seconds:
        if playing and not e2e.near(game.picture().at(159, 239), e2e.GREEN):  # life bar
            break
        if keys:
            key = keys[turn % len(keys)]
            turn += 1
            game.x.down(key)
        time.sleep(min(0.5, max(0, t0 + seconds - time.monotonic())))
        if keys:
            game.x.up(key)
    c1, x1, t1 = cputime(game.proc.pid), cputime(xpid), time.monotonic()
    span = t1 - t0
    times = [t for t in flips(game.fliplog) if t0 <= t <= t1]
    return span, (c1 - c0) / span, (x1 - x0) / span, times


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def floor(x, program, scale, shim, compat, env, fliplog):
    """(seconds, CPU share, Xvfb's CPU share, flip times) of the floor."""
    environment = dict(x.env(), **env)
    environment.update(LD_PRELOAD=os.path.abspath(shim), FLIPCLOCK=fliplog)
    if compat:
        environment["LD_LIBRARY_PATH"] = os.path.abspath(compat)
    proc = subprocess.Popen([os.path.abspath(program), "0" if scale == "auto" else scale, "9"],
                            env=environment, stdin=subprocess.DEVNULL,
                            preexec_fn=e2e.dieswithparent)
    try:
        time.sleep(2)
        c0, x0, t0 = cputime(proc.pid), cputime(x.proc.pid), time.monotonic()
        time.sleep(5)
        c1, x1, t1 = cputime(proc.pid), cputime(x.proc.pid), time.monotonic()
    finally:
        proc.kill()
        proc.wait()
    times = [t for t in flips(fliplog) if t0 <= t <= t1]
    return t1 - t0, (c1 - c0) / (t1 - t0), (x1 - x0) / (t1 - t0), times


# A window the player has resized, and the floor's scale beside it.
RESIZED = "resized"
RESIZEDTO = (1000, 750)


def measure(program, font, shim, floorprogram, compat, env, scale):
    args = e2e.argparse.Namespace(program=program, font=font, sdl12compat=compat, classic=None,
                                  test=None)
    # Where the runtime asked for is loaded from, as the end-to-end suite finds it.
    e2e.findruntime(args)
    suite = e2e.Suite(args)
    rows = {}
    with e2e.Xserver(1920, 1080) as suite.x:
        fliplog = os.path.join(os.path.abspath(os.path.dirname(program)), "bench",
                               "flips-%d" % os.getpid())
        try:
            resized = scale == RESIZED
            rows["floor"] = floor(suite.x, floorprogram, "3" if resized else scale, shim, compat,
                                  env, fliplog)
            os.unlink(fliplog)
            game = suite.game(env=dict(env, LD_PRELOAD=os.path.abspath(shim),
                                       FLIPCLOCK=fliplog),
                              options=["--scale", "1" if resized else scale])
            game.fliplog = fliplog
            game.open()
            if resized:
                # Dragged to a size no scale fills: 3x, centred on black.
                suite.x.resize(game.win, *RESIZEDTO)
                e2e.waitfor("the resized window", lambda: suite.x.size(game.win) == RESIZEDTO)
            xpid = suite.x.proc.pid
            game.waitpicture("the title screen", e2e.istitle)
            time.sleep(1)
            rows["title"] = phase(game, xpid, 5)
            game.startgame()
            time.sleep(1)
            seen = []
            game.hold("p", "the pause", lambda p: (seen.append(p), len(seen) > 1 and
                                                   seen[-2] == p)[1])
            rows["paused"] = phase(game, xpid, 5)
            game.tap("p")
            game.waitpicture("the game to resume", lambda p: p != seen[-1])
            time.sleep(0.5)
            # Sweeping the right base's aim shoots blocks down, as a player
            # would, and keeps the game alive for the whole span.
            rows["play"] = phase(game, xpid, 10, keys=("a", "z"), playing=True)
            game.tap("Escape")
            game.wait()
        finally:
            for g in suite.games:
                g.kill()
            if os.path.exists(fliplog):
                os.unlink(fliplog)
    return rows


def interval(times):
    """fps, median, p99 and largest interval of flip times, as text."""
    if len(times) < 2:
        return "%d frames" % len(times), "-", "-", "-"
    gaps = [(b - a) * 1000 for a, b in zip(times, times[1:])]
    return (["%.2f" % ((len(times) - 1) / (times[-1] - times[0]))] +
            ["%.2f ms" % v for v in (percentile(gaps, 50), percentile(gaps, 99), max(gaps))])


def main():
    program, font, shim, floorprogram = sys.argv[1:5]
    runtimes = [("classic SDL 1.2", None, {})]
    if len(sys.argv) > 5:
        # sdl12-compat's presenting paths. SDL2's own default draws through
        # OpenGL, here Mesa's software rasteriser inside the game's process;
        # the game asks for SDL2's software renderer on X's own framebuffer
        # instead, unless the player chose otherwise.
        compat = sys.argv[5]
        runtimes += [
            ("sdl12-compat (software, X framebuffer)", compat, {}),
            ("sdl12-compat, SDL_RENDER_DRIVER=opengl", compat, {"SDL_RENDER_DRIVER": "opengl"}),
            ("sdl12-compat, SDL_RENDER_DRIVER=opengl SDL12COMPAT_OPENGL_SCALING=0", compat,
             {"SDL_RENDER_DRIVER": "opengl", "SDL12COMPAT_OPENGL_SCALING": "0"}),
            ("sdl12-compat, SDL_FRAMEBUFFER_ACCELERATION=1 (software on an OpenGL framebuffer)",
             compat, {"SDL_FRAMEBUFFER_ACCELERATION": "1"}),
        ]
    print("| runtime | window | state | fps | interval median | interval p99 | interval max "
          "| game CPU (one core) | floor CPU | game / floor | Xvfb CPU |")
    print("|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, compat, env in runtimes:
        # The resized window on the runtimes the game uses by default.
        for scale in ("auto", "1") + ((RESIZED,) if not env else ()):
            rows = measure(program, font, shim, floorprogram, compat, env, scale)
            window = ("--scale " + scale if scale != RESIZED else
                      "resized to %dx%d (floor: --scale 3)" % RESIZEDTO)
            _, floorcpu, floorx, floortimes = rows["floor"]
            for state in ("title", "paused", "play"):
                span, cpu, xcpu, times = rows[state]
                fps, med, p99, top = interval(times)
                ratio = "%.2f" % (cpu / floorcpu) if state != "paused" and floorcpu else "-"
                print("| %s | %s | %s | %s | %s | %s | %s | %.2f %% | %.2f %% | %s | %.2f %% |" %
                      (name, window, state, fps, med, p99, top, 100 * cpu, 100 * floorcpu,
                       ratio, 100 * xcpu))
            fps, med, p99, top = interval(floortimes)
            print("| %s | %s | floor | %s | %s | %s | %s | - | %.2f %% | - | %.2f %% |" %
                  (name, window, fps, med, p99, top, 100 * floorcpu, 100 * floorx))
            if rows["play"][0] < 9.5:
                print("(%s, %s: the game ran out of life %.1f s into the play span)" %
                      (name, window, rows["play"][0]))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
