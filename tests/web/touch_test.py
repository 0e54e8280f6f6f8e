"""The page on a phone, in headless Chromium's mobile emulation with touch
events (Input.dispatchTouchEvent):

- layout: at phone and tablet sizes, portrait and landscape, everything
  fits with nothing to scroll, each touch control is on screen, named as
  the controls table names it, at least 44 CSS pixels and clear of the
  picture; the picture at whole device pixels a game pixel (portrait) or
  the full height (landscape); a rotation lays the page out again at once;
  without touch the page is laid out as ever, until its first touch;
- play: touching Start starts a game, the d-pad moves and selects (a
  finger sliding from one direction to the next, a corner holding two, a
  finger leaving a control letting go), two thumbs at once, aim turns, a
  tap shorter than a poll counts, a mouse or a screen reader's click on a
  control counts too, Select pauses and resumes;
- awake: the screen is kept on while a game runs, let go in the pause;
- golden NAME: a golden run played through touches, each poll's buttons
  held as fingers on their controls (L and R, which have none, as keys),
  poll by poll: every poll sees the run's buttons and every picture's CRC
  is the recorded one. The page's timers are held by the test between
  polls, so the game polls when the test has put its fingers down, and its
  clock starts at the run's seed.

Usage: touch_test.py PAGE_DIR [golden REPLAYS_DIR NAME NODE PADSCRIPT_JS]"""

import os
import subprocess
import sys
import tempfile

import page
from play_test import Player, TITLE, TIMEOUT

# The controls, by the names the page gives them, and their buttons.
CONTROLS = {"Up": 1 << 0, "Down": 1 << 4, "Left": 1 << 12, "Right": 1 << 13,
            "Aim up": 1 << 14, "Aim down": 1 << 15, "Start": 1 << 8, "Select": 1 << 9}
# Buttons with no touch control, and the key that holds each.
KEYED = {1 << 10: ("Shift", "ShiftLeft", 16), 1 << 11: ("Shift", "ShiftRight", 16)}

# (width, height, device pixels a CSS pixel)
SCREENS = ((360, 640, 3), (390, 844, 3), (844, 390, 3), (768, 1024, 2))

GEOMETRY = """(() => {
  const box = e => { const r = e.getBoundingClientRect();
                     return [r.left, r.top, r.right, r.bottom]; };
  const controls = {};
  document.querySelectorAll('#touch button').forEach(b => {
    const s = getComputedStyle(b);
    controls[b.getAttribute('aria-label')] = {
      box: box(b), text: b.textContent,
      shown: s.display !== 'none' && s.visibility !== 'hidden' && b.offsetParent !== null };
  });
  const e = document.documentElement;
  return { width: innerWidth, height: innerHeight, ratio: devicePixelRatio,
           scrollwidth: Math.max(e.scrollWidth, document.body.scrollWidth),
           scrollheight: Math.max(e.scrollHeight, document.body.scrollHeight),
           picture: box(document.getElementById('screen')), controls: controls,
           keys: getComputedStyle(document.getElementById('keys')).display };
})()"""


def overlap(a, b):
    return a[0] < b[2] - 0.01 and b[0] < a[2] - 0.01 and a[1] < b[3] - 0.01 and b[1] < a[3] - 0.01


def inside(a, w, h):
    return a[0] >= -0.01 and a[1] >= -0.01 and a[2] <= w + 0.01 and a[3] <= h + 0.01


def accessiblenames(browser):
    """The names of the buttons in the page's accessibility tree."""
    nodes = browser.call("Accessibility.getFullAXTree")["nodes"]
    return {n["name"]["value"] for n in nodes
            if n.get("role", {}).get("value") == "button" and "name" in n}


def checkfits(browser, screen):
    w, h, r = screen
    g = browser.evaluate(GEOMETRY)
    where = "at %dx%d" % (w, h)
    assert (g["width"], g["height"], g["ratio"]) == (w, h, r), "%s: the screen is %r" % (where, g)
    assert g["scrollwidth"] <= w and g["scrollheight"] <= h, \
        "%s: the page is %dx%d" % (where, g["scrollwidth"], g["scrollheight"])
    assert set(g["controls"]) == set(CONTROLS), "%s: controls %r" % (where, sorted(g["controls"]))
    picture = g["picture"]
    assert inside(picture, w, h), "%s: the picture is at %r" % (where, picture)
    pw, ph = picture[2] - picture[0], picture[3] - picture[1]
    assert abs(pw * 3 - ph * 4) < 1, "%s: the picture is %gx%g" % (where, pw, ph)
    for name, c in g["controls"].items():
        b = c["box"]
        assert c["shown"] and c["text"] == name, "%s: %s is not shown as %r" % (where, name, c)
        assert inside(b, w, h), "%s: %s is off the screen at %r" % (where, name, b)
        assert b[2] - b[0] >= 44 and b[3] - b[1] >= 44, "%s: %s is %r" % (where, name, b)
        assert not overlap(b, picture), "%s: %s is over the picture" % (where, name)
        for other, o in g["controls"].items():
            assert other == name or not overlap(b, o["box"]), \
                "%s: %s and %s overlap" % (where, name, other)
    if h > w:
        # Across the top, at the largest whole number of device pixels a
        # game pixel that leaves the controls room below.
        n = pw * r / 320
        assert picture[1] == 0 and abs(n - round(n)) < 1e-6, \
            "%s: the picture is %g device pixels a game pixel at %r" % (where, n, picture)
        assert (round(n) + 1) * 320 > w * r or (round(n) + 1) * 240 / r > h - 200, \
            "%s: the picture could be larger than %d" % (where, n)
        assert all(c["box"][1] >= picture[3] for c in g["controls"].values()), \
            "%s: a control is not below the picture" % where
    else:
        # Centred, as high as the screen where the sides have room for the
        # controls, which are left and right of it.
        assert abs(picture[0] + picture[2] - w) < 1, "%s: not centred: %r" % (where, picture)
        assert ph > h - 1 or (w - pw) / 2 < 160, "%s: the picture is %g high" % (where, ph)
        for name in ("Up", "Down", "Left", "Right", "Select"):
            assert g["controls"][name]["box"][2] <= picture[0], "%s: %s not left" % (where, name)
        for name in ("Aim up", "Aim down", "Start"):
            assert g["controls"][name]["box"][0] >= picture[2], "%s: %s not right" % (where, name)
    assert g["keys"] == "none", "%s: the table of keys is shown" % where
    return g


def layout(browser, server):
    for screen in SCREENS:
        browser.emulate(*screen)
        browser.open(server.url("torvanel.html"))
        browser.wait("document.querySelectorAll('#touch button').length === 8", TIMEOUT,
                     "the touch controls")
        checkfits(browser, screen)
    names = accessiblenames(browser)
    assert set(CONTROLS) <= names, "the controls' accessible names are %r" % sorted(names)
    # Turned, the page is laid out again at once.
    for screen in ((844, 390, 3), (390, 844, 3)):
        browser.emulate(*screen)
        browser.evaluate("new Promise(r => requestAnimationFrame(() => r()))")
        checkfits(browser, screen)
    # Nothing selects, zooms or scrolls by touch on the controls.
    style = browser.evaluate("(() => { const s = getComputedStyle(document.body);"
                             "return [s.touchAction, s.userSelect || s.webkitUserSelect,"
                             "getComputedStyle(document.documentElement).overscrollBehaviorY]; })()")
    assert style == ["none", "none", "none"], "touch-action, user-select, overscroll: %r" % style
    viewport = browser.evaluate("document.querySelector('meta[name=viewport]').content")
    assert "user-scalable=no" in viewport, "the viewport is %r" % viewport


def desktop(browser, server):
    # No touch screen: the page as ever, no controls, the keys beside the
    # picture; a first touch brings the controls.
    browser.call("Emulation.setDeviceMetricsOverride", width=1280, height=800,
                 deviceScaleFactor=1, mobile=False)
    browser.open(server.url("torvanel.html"))
    browser.wait("document.querySelectorAll('#touch button').length === 8 && "
                 "!document.getElementById('keys').hidden", TIMEOUT, "the page's keys")
    g = browser.evaluate(GEOMETRY)
    assert g["picture"] == [16, 16, 656, 496], "the picture is at %r" % g["picture"]
    assert not any(c["shown"] for c in g["controls"].values()), "touch controls without touch"
    assert g["keys"] != "none", "no table of keys"
    browser.touch("touchStart", [(1, 1000, 700)])
    browser.touch("touchEnd", [])
    g = checkfits(browser, (1280, 800, 1))
    assert g["picture"][3] - g["picture"][1] > 700, "the picture is at %r" % g["picture"]


class Fingers:
    """A finger on each control held, put down and lifted as touches."""

    def __init__(self, browser):
        self.b = browser
        boxes = browser.evaluate("Object.fromEntries(Array.from("
                                 "document.querySelectorAll('#touch button'), b => {"
                                 "const r = b.getBoundingClientRect();"
                                 "return [b.getAttribute('aria-label'),"
                                 "[r.left, r.top, r.width, r.height]]; }))")
        self.at = {n: (x + w / 2, y + h / 2) for n, (x, y, w, h) in boxes.items()}
        self.ids = {n: i + 1 for i, n in enumerate(sorted(CONTROLS))}
        self.down = set()
        self.keys = 0

    def point(self, name):
        return (self.ids[name],) + self.at[name]

    def hold(self, buttons):
        """Holds exactly `buttons`: the controls' fingers, the others' keys."""
        want = {n for n, b in CONTROLS.items() if buttons & b}
        gone = self.down - want
        if gone == self.down and gone:
            self.b.touch("touchEnd", [])
        elif gone:
            self.b.touch("touchEnd", [self.point(n) for n in sorted(gone)])
        new = want - self.down
        if new:
            self.b.touch("touchStart", [self.point(n) for n in sorted(new)])
        self.down = want
        for bit, key in KEYED.items():
            if (buttons ^ self.keys) & bit:
                self.b.key("keyDown" if buttons & bit else "keyUp", *key)
        self.keys = buttons & sum(KEYED)
        rest = buttons & ~sum(CONTROLS.values()) & ~sum(KEYED)
        assert not rest, "no control or key holds buttons %#x" % rest


def play(browser, server):
    browser.emulate(390, 844, 3)
    browser.open(server.url("torvanel.html?crc=1"))
    p = Player(browser)
    browser.wait("torvanel.frames.length > 0 && "
                 "document.querySelectorAll('#touch button').length === 8", TIMEOUT,
                 "the first picture and the controls")
    f = Fingers(browser)

    def press(name):
        x, y = f.at[name]
        browser.touch("touchStart", [(1, x, y)])

    def lift():
        browser.touch("touchEnd", [])

    # Start, touched and let go, starts a game; not while it is held.
    since = p.polls()
    press("Start")
    p.seen(1 << 8, since, "Start to be seen held")
    p.polls_pass(5)
    assert browser.evaluate("torvanel.frames.every(c => c === '%s')" % TITLE), \
        "a game started while Start was held"
    assert browser.evaluate("document.querySelector('[aria-label=Start]')"
                            ".classList.contains('held')"), "Start is not shown held"
    before = p.shown()
    lift()
    browser.wait("torvanel.frames.slice(%d).some(c => c !== '%s')" % (before, TITLE), TIMEOUT,
                 "the game to start")

    # Holding Up thrusts: the picture changes while it is held.
    since, shown = p.polls(), p.shown()
    press("Up")
    p.seen(1 << 0, since, "Up to be seen held")
    p.polls_pass(20)
    assert browser.evaluate("new Set(torvanel.frames.slice(%d)).size > 1" % shown), \
        "holding Up changed nothing"
    lift()

    # Every control reaches the game as its button (Select last: it pauses).
    for name, bit in sorted(CONTROLS.items(), key=lambda c: c[0] in ("Start", "Select")):
        since = p.polls()
        press(name)
        p.seen(bit, since, "%s to be seen held" % name)
        since = p.polls()
        lift()
        p.unseen(bit, since, "%s to be seen let go" % name)
        if name == "Select":
            press("Select")
            lift()

    # A finger sliding from Up to Right holds Right alone; through a corner,
    # both; off the d-pad, nothing.
    up, right = f.at["Up"], f.at["Right"]
    corner = (right[0], up[1])
    away = (up[0], up[1] - 1.5 * (f.at["Down"][1] - up[1]) / 2)
    press("Up")
    for point, bits, what in ((corner, 1 << 0 | 1 << 13, "the corner"), (right, 1 << 13, "Right"),
                              (away, 0, "nowhere")):
        since = p.polls()
        browser.touch("touchMove", [(1,) + point])
        browser.wait("torvanel.polls.slice(%d).some(s => (s & 0xf311) === %d)" % (since, bits),
                     TIMEOUT, "a finger slid to %s to hold %#x" % (what, bits))
    lift()

    # Two thumbs: the d-pad and the aim at once, let go one by one.
    since = p.polls()
    browser.touch("touchStart", [f.point("Left")])
    browser.touch("touchStart", [f.point("Left"), f.point("Aim down")])
    p.seen(1 << 12 | 1 << 15, since, "Left and Aim down held together")
    since = p.polls()
    browser.touch("touchEnd", [f.point("Left")])
    browser.wait("torvanel.polls.slice(%d).some(s => (s & 0xf311) === 0x8000)" % since,
                 TIMEOUT, "Aim down held alone")
    browser.touch("touchEnd", [])

    # A tap shorter than a poll is still seen.
    since = p.polls()
    press("Aim up")
    lift()
    p.seen(1 << 14, since, "a tap of Aim up to be seen")

    # A mouse on a control holds it while its button is down; a click by
    # other means (a screen reader's) taps it.
    x, y = f.at["Aim up"]
    since = p.polls()
    browser.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left",
                 buttons=1, clickCount=1)
    p.seen(1 << 14, since, "Aim up held by the mouse")
    since = p.polls()
    browser.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left",
                 buttons=0, clickCount=1)
    p.unseen(1 << 14, since, "Aim up let go by the mouse")
    since = p.polls()
    browser.evaluate("document.querySelector('[aria-label=\"Aim down\"]').click()")
    p.seen(1 << 15, since, "a click of Aim down")

    # Select pauses: the polls go on, no picture; Select again resumes.
    since = p.polls()
    press("Select")
    p.seen(1 << 9, since, "Select to be seen")
    lift()
    p.polls_pass(5)
    frozen = p.shown()
    p.polls_pass(30)
    assert p.shown() == frozen, "pictures were presented while paused"
    press("Select")
    lift()
    browser.wait("torvanel.frames.length > %d" % frozen, TIMEOUT, "the game to resume")


# The page's wake lock, as the test sees it asked for and let go.
WAKELOCK = """
window.wakes = [];
Object.defineProperty(navigator, 'wakeLock', { value: { request: function (type) {
  const lock = new EventTarget();
  lock.type = type;
  lock.release = function () { wakes.push('released'); lock.dispatchEvent(new Event('release'));
                               return Promise.resolve(); };
  wakes.push(type);
  return Promise.resolve(lock);
} } });
"""


def awake(browser, server):
    browser.call("Page.addScriptToEvaluateOnNewDocument", source=WAKELOCK)
    browser.emulate(390, 844, 3)
    browser.open(server.url("torvanel.html?crc=1"))
    p = Player(browser)
    browser.wait("torvanel.frames.length > 0 && !!document.querySelector('#touch button')",
                 TIMEOUT, "the first picture")
    p.polls_pass(60)
    assert browser.evaluate("wakes") == [], "the title screen kept the screen on"
    f = Fingers(browser)
    f.hold(CONTROLS["Start"])
    p.polls_pass(2)
    f.hold(0)
    browser.wait("wakes.join() === 'screen'", TIMEOUT, "the wake lock in play")
    f.hold(CONTROLS["Select"])
    p.polls_pass(2)
    f.hold(0)
    browser.wait("wakes.join() === 'screen,released'", TIMEOUT, "the wake lock let go when paused")
    f.hold(CONTROLS["Select"])
    p.polls_pass(2)
    f.hold(0)
    browser.wait("wakes.join() === 'screen,released,screen'", TIMEOUT,
                 "the wake lock again in play")


# The page's timers held until the test lets them run, its clock at the
# run's seed and on by a poll's time with every poll: the game then polls
# only when the test has put the fingers down for that poll.
STEPPER = """
(function () {
  const run = window.setTimeout.bind(window);
  const held = [];
  window.setTimeout = function (f) {
    const rest = Array.prototype.slice.call(arguments, 2);
    held.push(() => f.apply(window, rest));
    return 0;
  };
  Date.now = () => %d * 1000 +
      Math.floor((window.torvanel ? torvanel.polls.length : 0) * 1000 / 60);
  // Lets the held timers run until the game has made `polls` polls.
  window.stepto = function (polls) {
    return new Promise(function (resolve) {
      (function step() {
        if (window.torvanel && (torvanel.polls.length >= polls || torvanel.ended)) {
          return resolve(torvanel.polls.length);
        }
        held.splice(0).forEach(f => f());
        run(step, 0);
      })();
    });
  };
})();
"""


def script(node, padscript, pad):
    """The pad script as its recording reads back: (seed, every poll's
    buttons, the buttons held after)."""
    with tempfile.TemporaryDirectory(prefix="torvanel-touch-") as work:
        rpl = os.path.join(work, "run.rpl")
        subprocess.run([node, padscript, "replay", pad, rpl], check=True)
        text = subprocess.run([node, padscript, "text", rpl], check=True, capture_output=True,
                              text=True).stdout
    names = {"up": 0, "down": 4, "start": 8, "select": 9, "L": 10, "R": 11, "left": 12,
             "right": 13, "aimup": 14, "aimdown": 15}

    def buttons(words):
        return sum(1 << (names[w] if w in names else int(w[1:])) for w in words if w != "none")
    seed, polls, then = 1, [], 1 << 10 | 1 << 11
    for line in text.splitlines():
        words = line.split("#")[0].split()
        if not words:
            continue
        if words[0] == "seed":
            seed = int(words[1])
        elif words[0] == "then":
            then = buttons(words[1:])
        else:
            polls += [buttons(words[1:])] * int(words[0])
    return seed, polls, then


def golden(folder, replays, name, node, padscript):
    seed, polls, then = script(node, padscript, os.path.join(replays, name + ".pad"))
    want, wantsco = page.recorded(replays, name)
    server = page.Server(folder)
    browser = page.Browser()
    try:
        browser.emulate(390, 844, 3)
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=STEPPER % seed)
        browser.call("Page.navigate", url=server.url("torvanel.html?crc=1"))
        browser.wait("window.torvanel && document.querySelectorAll('#touch button').length === 8"
                     " && torvanel.polls.length === 0", TIMEOUT, "the controls before a poll")
        f = Fingers(browser)
        k = 0
        while True:
            held = polls[k] if k < len(polls) else then
            f.hold(held)
            if browser.evaluate("stepto(%d)" % (k + 1)) > k:
                seen = browser.evaluate("torvanel.polls[%d]" % k)
                if seen != held:
                    sys.exit("%s: poll %d saw buttons %#x, not %#x" % (name, k, seen, held))
                k += 1
            if browser.evaluate("torvanel.ended"):
                break
            if k > len(polls) + 10:
                sys.exit("%s: the game did not end %d polls after the run" % (name, k))
        got = browser.evaluate("torvanel.frames")
        gotsco = browser.evaluate("FS.analyzePath('/torvanel/torvanel.sco').exists ? "
                                  "Array.from(FS.readFile('/torvanel/torvanel.sco')) : null")
    finally:
        browser.close()
        server.close()
    page.comparerun(name, got, want, bytes(gotsco) if gotsco is not None else None, wantsco)


def main():
    folder = sys.argv[1]
    if sys.argv[2:3] == ["golden"]:
        golden(folder, *sys.argv[3:7])
        return
    page.runchecks(folder, (layout, desktop, play, awake))


if __name__ == "__main__":
    main()
