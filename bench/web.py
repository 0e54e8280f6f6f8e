"""Measures the built page in headless Chromium beside its floor, a page
that only puts a 320x240 canvas on screen 60 times a second
(bench/floorpage.html), in the same run (see bench/web.sh).

Usage: web.py PAGE_DIR"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
import page  # noqa: E402

FILES = ("torvanel.html", "torvanel.js", "torvanel.wasm", "torvanel.data")
STARTS = 15
ROUNDS = 3
TICKS = os.sysconf("SC_CLK_TCK")


def pace(browser, seconds):
    """fps and interval median, p99 and max over the next `seconds`."""
    browser.evaluate("torvanel.times.length = 0")
    browser.wait("torvanel.times.length > 1 && "
                 "torvanel.times[torvanel.times.length - 1] - torvanel.times[0] >= %d"
                 % (seconds * 1000), seconds + 60, "%d s of pictures" % seconds)
    times = browser.evaluate("torvanel.times.slice()")
    gaps = sorted(b - a for a, b in zip(times, times[1:]))
    fps = (len(times) - 1) * 1000.0 / (times[-1] - times[0])
    p99 = gaps[min(len(gaps) - 1, int(round(0.99 * (len(gaps) - 1))))]
    return "%.2f | %.2f ms | %.2f ms | %.2f ms" % (fps, statistics.median(gaps), p99, gaps[-1])


def processes(root):
    """The browser's processes, {pid: kind}: the browser itself, its
    renderers, its GPU process and the rest by Chromium's --type."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/%s/stat" % name) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(ppid, []).append(int(name))
    out, todo = {}, [root]
    while todo:
        pid = todo.pop()
        try:
            # Forked from Chromium's zygote, a process's arguments may be
            # rewritten as one line.
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                args = f.read().replace(b"\0", b" ").split()
        except OSError:
            continue
        kind = "browser"
        for a in args:
            if a.startswith(b"--type="):
                kind = a[7:].decode()
        out[pid] = kind
        todo.extend(children.get(pid, []))
    return out


def cpu(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except (OSError, ValueError):
        return 0.0


def cpushare(browser, seconds):
    """Share of one core over `seconds`: (renderer, GPU process, all)."""
    before = {pid: (kind, cpu(pid)) for pid, kind in processes(browser.process.pid).items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    spent = time.monotonic() - t0
    after = {pid: (kind, cpu(pid)) for pid, kind in processes(browser.process.pid).items()}
    share = {"renderer": 0.0, "gpu-process": 0.0, "all": 0.0}
    for pid, (kind, t) in after.items():
        used = t - before.get(pid, (kind, 0.0))[1]
        share["all"] += used
        if kind in share:
            share[kind] += used
    return tuple(100.0 * share[k] / spent for k in ("renderer", "gpu-process", "all"))


def startplay(browser):
    browser.key("keyDown", "Enter", "Enter", 13)
    browser.key("keyUp", "Enter", "Enter", 13)
    time.sleep(1)


def openpage(server, name):
    """A browser of its own on `name`, once its first picture is shown."""
    browser = page.Browser()
    try:
        browser.open(server.url(name))
        browser.wait("torvanel.shown > 0", 60, "the first picture of " + name)
        return browser
    except BaseException:
        browser.close()
        raise


def staterow(label, browser):
    """The CPU over 10 s, then the pace over 10 s, as a row; returns the CPU."""
    share = cpushare(browser, 10)
    print("| %s | %s | %.2f %% | %.2f %% | %.2f %% |" % ((label, pace(browser, 10)) + share))
    return share


def ratios(game, floor):
    return tuple(g / f if f else float("nan") for g, f in zip(game, floor))


def firstpicture(server, name):
    """(first picture, the game's own first picture): the page shows the
    title picture it was built with while its module loads; the floor page
    has only the one."""
    browser = page.Browser()
    try:
        browser.open(server.url(name))
        first = browser.wait("torvanel.first", 60, "the first picture")
        own = browser.wait("torvanel.ready === undefined ? torvanel.first : torvanel.ready", 60,
                           "the game's own first picture")
        return first, own
    finally:
        browser.close()


def main():
    folder = sys.argv[1]
    print("| file | bytes | gzip -9 |")
    print("|---|---:|---:|")
    raw = packed = 0
    script = open(os.path.join(folder, "torvanel.js"), "rb").read()
    for name in FILES:
        # The font, where it is not in the module.
        if name == "torvanel.data" and b"torvanel.data" not in script:
            continue
        data = open(os.path.join(folder, name), "rb").read()
        small = len(gzip.compress(data, 9))
        raw, packed = raw + len(data), packed + small
        print("| %s | %d | %d |" % (name, len(data), small))
    print("| all | %d (%.2f MB) | %d (%.2f MB) |" % (raw, raw / 1e6, packed, packed / 1e6))
    print()

    # The page and the floor served side by side.
    served = tempfile.mkdtemp(prefix="torvanel-bench-")
    for name in os.listdir(folder):
        os.symlink(os.path.abspath(os.path.join(folder, name)), os.path.join(served, name))
    shutil.copy(os.path.join(here, "floorpage.html"), os.path.join(served, "floor.html"))
    server = page.Server(served)
    try:
        starts = {"torvanel.html": [], "floor.html": []}
        for _ in range(STARTS):
            for name in starts:
                starts[name].append(firstpicture(server, name))
        floor = statistics.median(t[0] for t in starts["floor.html"])
        print("| from navigation, new profile, %d starts | median | min | max | / floor |"
              % STARTS)
        print("|---|---:|---:|---:|---:|")
        for label, name, which in (("page: first picture", "torvanel.html", 0),
                                   ("page: the game's own first picture", "torvanel.html", 1),
                                   ("floor page: first picture", "floor.html", 0)):
            t = [s[which] for s in starts[name]]
            print("| %s | %.0f ms | %.0f ms | %.0f ms | %.2fx |"
                  % (label, statistics.median(t), min(t), max(t), statistics.median(t) / floor))
        print()

        print("| page, state | fps | interval median | interval p99 | interval max "
              "| renderer CPU | GPU process CPU | all processes CPU |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|")
        browser = openpage(server, "floor.html?times=1")
        try:
            time.sleep(2)
            floorcpu = staterow("floor page", browser)
        finally:
            browser.close()
        # As a player has it: no CRCs reported. A game is under way a
        # second after Return (no block reaches the centre that soon).
        browser = openpage(server, "torvanel.html?times=1")
        try:
            time.sleep(2)
            staterow("title", browser)
            startplay(browser)
            play = staterow("play", browser)
            browser.key("keyDown", "p", "KeyP", 80)
            browser.key("keyUp", "p", "KeyP", 80)
            time.sleep(1)
            paused = cpushare(browser, 10)
            print("| paused | - | - | - | - | %.2f %% | %.2f %% | %.2f %% |" % paused)
        finally:
            browser.close()
        print("| play / floor | | | | | %.2fx | %.2fx | %.2fx |" % ratios(play, floorcpu))
        # On a phone as Chromium emulates it: the touch controls beside the
        # picture, a game started by touching Start.
        browser = page.Browser()
        try:
            browser.emulate(390, 844, 3)
            browser.open(server.url("torvanel.html?times=1"))
            browser.wait("torvanel.shown > 0 && !!document.querySelector('[aria-label=Start]')",
                         60, "the phone's first picture")
            time.sleep(2)
            start = browser.evaluate("(() => { const r = document.querySelector("
                                     "'[aria-label=Start]').getBoundingClientRect();"
                                     "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            browser.touch("touchStart", [(1, start[0], start[1])])
            browser.touch("touchEnd", [])
            time.sleep(1)
            phone = staterow("play, phone (390x844, 3x, touch)", browser)
        finally:
            browser.close()
        print("| phone play / floor | | | | | %.2fx | %.2fx | %.2fx |" % ratios(phone, floorcpu))
        print()

        # The machine's load drifts from one minute to the next: the floor
        # page and play, each in its own browser, measured over the same
        # seconds, ROUNDS times.
        print("| CPU in play and of the floor page over the same 10 s | renderer | GPU process "
              "| all processes |")
        print("|---|---:|---:|---:|")
        turns = []
        for round in range(ROUNDS):
            floor = openpage(server, "floor.html")
            try:
                game = openpage(server, "torvanel.html")
                try:
                    time.sleep(2)
                    startplay(game)
                    shares = {}
                    both = [threading.Thread(
                                target=lambda b=b, k=k: shares.__setitem__(k, cpushare(b, 10)))
                            for k, b in (("floor", floor), ("game", game))]
                    for t in both:
                        t.start()
                    for t in both:
                        t.join()
                finally:
                    game.close()
            finally:
                floor.close()
            turn = ratios(shares["game"], shares["floor"])
            turns.append(turn)
            print("| %d: play / floor (%.1f / %.1f, %.1f / %.1f, %.1f / %.1f %%) | %.2fx | %.2fx "
                  "| %.2fx |" % ((round + 1,) + sum(zip(shares["game"], shares["floor"]), ()) + turn))
        print("| median | %s |" % " | ".join("%.2fx" % statistics.median(t[k] for t in turns)
                                            for k in range(3)))
    finally:
        server.close()
        shutil.rmtree(served, ignore_errors=True)


if __name__ == "__main__":
    main()
