"""Measures the built page in headless Chromium (see bench/web.sh).

Usage: web.py PAGE_DIR"""

import gzip
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
import page  # noqa: E402

FILES = ("torvanel.html", "torvanel.js", "torvanel.wasm", "torvanel.data")
STARTS = 5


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


def main():
    folder = sys.argv[1]
    print("| file | bytes | gzip -9 |")
    print("|---|---:|---:|")
    raw = packed = 0
    for name in FILES:
        data = open(os.path.join(folder, name), "rb").read()
        small = len(gzip.compress(data, 9))
        raw, packed = raw + len(data), packed + small
        print("| %s | %d | %d |" % (name, len(data), small))
    print("| all | %d (%.2f MB) | %d (%.2f MB) |" % (raw, raw / 1e6, packed, packed / 1e6))
    print()

    server = page.Server(folder)
    starts = []
    for _ in range(STARTS):
        browser = page.Browser()
        try:
            browser.open(server.url("torvanel.html"))
            starts.append(browser.wait("torvanel.first", 60, "the first picture"))
        finally:
            browser.close()
    print("start-up to the first picture (from navigation, new profile, %d runs): "
          "median %.0f ms, min %.0f ms, max %.0f ms"
          % (STARTS, statistics.median(starts), min(starts), max(starts)))
    print()

    browser = page.Browser()
    try:
        browser.open(server.url("torvanel.html?times=1&crc=1"))
        browser.wait("torvanel.shown > 0", 60, "the first picture")
        print("| state | fps | interval median | interval p99 | interval max |")
        print("|---|---:|---:|---:|---:|")
        print("| title, 10 s | " + pace(browser, 10) + " |")
        browser.key("keyDown", "Enter", "Enter", 13)
        browser.key("keyUp", "Enter", "Enter", 13)
        browser.wait("torvanel.frames.some(c => c !== torvanel.frames[0])", 60, "a game")
        print("| play, 15 s | " + pace(browser, 15) + " |")
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
