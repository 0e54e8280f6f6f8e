#!/usr/bin/env python3
"""Pace and CPU of the real program under Xvfb, on each SDL 1.2 runtime.

    pace.py PROGRAM FONT SHIM [SDL12COMPAT_DIR]

SHIM is the flipclock LD_PRELOAD library: it logs the time of every
presented frame. CPU is read from /proc/PID/stat. Prints a table; asserts
nothing.
"""
import os
import struct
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


def measure(program, font, shim, compat, env):
    args = e2e.argparse.Namespace(program=program, font=font, sdl12compat=compat, test=None)
    suite = e2e.Suite(args)
    rows = {}
    with e2e.Xserver() as suite.x:
        try:
            fliplog = os.path.join(os.path.abspath(os.path.dirname(program)), "bench",
                                   "flips-%d" % os.getpid())
            game = suite.game(env=dict(env, LD_PRELOAD=os.path.abspath(shim),
                                       FLIPCLOCK=fliplog))
            game.fliplog = fliplog
            game.open()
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


def main():
    program, font, shim = sys.argv[1:4]
    runtimes = [("classic SDL 1.2", None, {})]
    if len(sys.argv) > 4:
        # By default SDL2 presents through OpenGL, here Mesa's software
        # rasteriser inside the game's process; the second row makes it
        # copy the picture to X instead.
        runtimes.append(("sdl12-compat", sys.argv[4], {}))
        runtimes.append(("sdl12-compat, no GL", sys.argv[4],
                         {"SDL_RENDER_DRIVER": "software", "SDL12COMPAT_OPENGL_SCALING": "0",
                          "SDL_FRAMEBUFFER_ACCELERATION": "0"}))
    print("| runtime | state | span | fps | interval median | interval p99 | interval max "
          "| game CPU (one core) | Xvfb CPU |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
    for name, compat, env in runtimes:
        rows = measure(program, font, shim, compat, env)
        for state in ("title", "paused", "play"):
            span, cpu, xcpu, times = rows[state]
            gaps = [(b - a) * 1000 for a, b in zip(times, times[1:])]
            if len(times) > 1:
                fps = "%.2f" % ((len(times) - 1) / (times[-1] - times[0]))
                med, p99, top = ("%.2f ms" % v for v in
                                 (percentile(gaps, 50), percentile(gaps, 99), max(gaps)))
            else:
                fps, med, p99, top = "%d frames" % len(times), "-", "-", "-"
            print("| %s | %s | %.1f s | %s | %s | %s | %s | %.2f %% | %.2f %% |" %
                  (name, state, span, fps, med, p99, top, 100 * cpu, 100 * xcpu))
        if rows["play"][0] < 9.5:
            print("(%s: the game ran out of life %.1f s into the play span)" %
                  (name, rows["play"][0]))


if __name__ == "__main__":
    main()
