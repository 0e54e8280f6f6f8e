"""The page played as a player would, in headless Chromium: real key events
(Input.dispatchKeyEvent) start a game, move, select, aim, pause and leave;
a pad through the Gamepad API (the browser's own, fed a standard pad);
the best score still there after a reload, and never lowered by a tab
that started before another stored a better one; the title screen on the
canvas while the module loads.

The page runs with ?crc=1: it hands the CRC of every picture and the
buttons the game saw at every poll to the test.

Usage: play_test.py PAGE_DIR"""

import json
import os
import sys
import zlib

import page

TITLE = "12cff0be"  # the title screen, as every golden replay starts
TIMEOUT = 120

# DOM key, code and key code of each key the game reads.
KEYS = {
    "up": ("ArrowUp", "ArrowUp", 38), "down": ("ArrowDown", "ArrowDown", 40),
    "left": ("ArrowLeft", "ArrowLeft", 37), "right": ("ArrowRight", "ArrowRight", 39),
    "return": ("Enter", "Enter", 13), "enter": ("Enter", "NumpadEnter", 13),
    "a": ("a", "KeyA", 65), "z": ("z", "KeyZ", 90), "p": ("p", "KeyP", 80),
    "lshift": ("Shift", "ShiftLeft", 16), "rshift": ("Shift", "ShiftRight", 16),
    "escape": ("Escape", "Escape", 27),
}
ALT = 1


class Player:
    def __init__(self, browser):
        self.b = browser

    def polls(self):
        return self.b.evaluate("torvanel.polls.length")

    def shown(self):
        return self.b.evaluate("torvanel.frames.length")

    def press(self, name, modifiers=0):
        self.b.key("keyDown", *KEYS[name], modifiers=modifiers)

    def release(self, name, modifiers=0):
        self.b.key("keyUp", *KEYS[name], modifiers=modifiers)

    def seen(self, bits, since, what):
        """Waits for a poll after `since` that saw all of `bits` held."""
        self.b.wait("torvanel.polls.slice(%d).some(s => (s & %d) === %d)" % (since, bits, bits),
                    TIMEOUT, what)

    def unseen(self, bits, since, what):
        """Waits for a poll after `since` that saw none of `bits`."""
        self.b.wait("torvanel.polls.slice(%d).some(s => (s & %d) === 0)" % (since, bits),
                    TIMEOUT, what)

    def hold(self, name, bits):
        since = self.polls()
        self.press(name)
        self.seen(bits, since, "%s to be seen held" % name)
        since = self.polls()
        self.release(name)
        self.unseen(bits, since, "%s to be seen released" % name)

    def polls_pass(self, n):
        target = self.polls() + n
        self.b.wait("torvanel.polls.length >= %d" % target, TIMEOUT, "%d more polls" % n)


def canvascrc(browser):
    """The CRC-32 of the picture the canvas shows, read back as the game's
    16-bit pixels: the page shows each channel shifted up, so shifting it
    back down is exact."""
    rgba = browser.evaluate("Array.from(document.getElementById('screen').getContext('2d')"
                            ".getImageData(0, 0, 320, 240).data)")
    pixels = bytearray()
    for i in range(0, len(rgba), 4):
        v = (rgba[i] >> 3) << 11 | (rgba[i + 1] >> 2) << 5 | rgba[i + 2] >> 3
        pixels += bytes((v & 0xFF, v >> 8))
    return "%08x" % zlib.crc32(bytes(pixels))


def keyboard(browser, server):
    browser.open(server.url("torvanel.html?crc=1"))
    p = Player(browser)
    browser.wait("torvanel.frames.length > 0", TIMEOUT, "the first picture")
    assert browser.evaluate("torvanel.frames[0]") == TITLE, "the title screen is not the desktop's"
    assert canvascrc(browser) == TITLE, "the canvas does not show the title screen"

    # A game starts on the release of Return, never while it is held.
    since = p.polls()
    p.press("return")
    p.seen(1 << 8, since, "START to be seen held")
    p.polls_pass(10)
    assert browser.evaluate("torvanel.frames.every(c => c === '%s')" % TITLE), \
        "a game started while Return was held"
    before = p.shown()
    p.release("return")
    browser.wait("torvanel.frames.slice(%d).some(c => c !== '%s')" % (before, TITLE), TIMEOUT,
                 "the game to start")

    # Moving, selecting and aiming: every key reaches the game as its button.
    for name, bit in (("up", 0), ("down", 4), ("left", 12), ("right", 13), ("a", 14),
                      ("z", 15), ("lshift", 10), ("rshift", 11), ("enter", 8)):
        p.hold(name, 1 << bit)

    # A tap shorter than a poll is still seen once.
    since = p.polls()
    p.press("a")
    p.release("a")
    p.seen(1 << 14, since, "a tap of A to be seen")

    # Alt+Return switches fullscreen on and off, and is not START.
    since = p.polls()
    for full in (True, False):
        p.press("return", ALT)
        browser.wait("!!document.fullscreenElement === %s" % ("true" if full else "false"),
                     TIMEOUT, "Alt+Return to switch fullscreen")
        p.polls_pass(5)
        p.release("return", ALT)
    p.polls_pass(2)
    assert browser.evaluate("torvanel.polls.slice(%d).every(s => !(s & 256))" % since), \
        "Alt+Return was seen as START"

    # P pauses: the polls go on, no picture is presented; P again resumes.
    since = p.polls()
    p.press("p")
    p.seen(1 << 9, since, "P to be seen")
    p.release("p")
    p.polls_pass(5)
    frozen = p.shown()
    p.polls_pass(30)
    assert p.shown() == frozen, "pictures were presented while paused"
    # Only what changed goes to the canvas: after hundreds of such
    # pictures it still shows exactly the last one.
    assert canvascrc(browser) == browser.evaluate("torvanel.frames[%d]" % (frozen - 1)), \
        "the canvas does not show the last picture"
    p.press("p")
    p.release("p")
    browser.wait("torvanel.frames.length > %d" % frozen, TIMEOUT, "the game to resume")

    # Escape is L + R: the game ends and the program leaves. (In fullscreen
    # the browser takes Escape to leave fullscreen.)
    since = p.polls()
    p.press("escape")
    browser.wait("torvanel.ended", TIMEOUT, "Escape to end the game")
    p.release("escape")
    assert browser.evaluate("torvanel.polls.slice(%d).some(s => (s & 3072) === 3072)" % since)


PAD = """
window.fakepad = { buttons: new Array(17).fill(0), axes: [0, 0, 0, 0] };
navigator.getGamepads = function () {
  return [{ id: 'test pad', index: 0, connected: true, mapping: 'standard',
            timestamp: performance.now(), axes: fakepad.axes.slice(),
            buttons: fakepad.buttons.map(v => ({ pressed: v > 0.5, touched: v > 0, value: v })) }];
};
"""


def pad(browser, server):
    browser.call("Page.addScriptToEvaluateOnNewDocument", source=PAD)
    browser.open(server.url("torvanel.html?crc=1"))
    p = Player(browser)
    browser.wait("torvanel.frames.length > 0", TIMEOUT, "the first picture")
    # The standard layout: d-pad, face buttons Y and A, Back, the shoulders;
    # Start (9) last, as its release starts a game.
    for button, bit in ((12, 0), (13, 4), (14, 12), (15, 13), (3, 14), (0, 15), (8, 9),
                        (4, 10), (5, 11), (9, 8)):
        since = p.polls()
        browser.evaluate("fakepad.buttons[%d] = 1" % button)
        p.seen(1 << bit, since, "pad button %d as game button %d" % (button, bit))
        since = p.polls()
        browser.evaluate("fakepad.buttons[%d] = 0" % button)
        p.unseen(1 << bit, since, "pad button %d let go" % button)
    for axis, value, bit in ((1, -1, 0), (1, 1, 4), (0, -1, 12), (0, 1, 13)):
        since = p.polls()
        browser.evaluate("fakepad.axes[%d] = %d" % (axis, value))
        p.seen(1 << bit, since, "stick axis %d at %d as game button %d" % (axis, value, bit))
        browser.evaluate("fakepad.axes[%d] = 0" % axis)
    since = p.polls()
    browser.evaluate("fakepad.buttons[4] = fakepad.buttons[5] = 1")
    browser.wait("torvanel.ended", TIMEOUT, "both shoulders to leave")


# The tab's visibility as the page's script sees it, set by the test.
VISIBILITY = """
window.tabhidden = false;
Object.defineProperty(document, 'hidden', { get: function () { return window.tabhidden; } });
window.settab = function (hidden) {
  window.tabhidden = hidden;
  document.dispatchEvent(new Event('visibilitychange'));
};
"""


def hidden(browser, server):
    # A hidden tab's game waits at its poll until the tab is shown again.
    browser.call("Page.addScriptToEvaluateOnNewDocument", source=VISIBILITY)
    browser.open(server.url("torvanel.html?crc=1"))
    p = Player(browser)
    browser.wait("torvanel.frames.length > 0", TIMEOUT, "the first picture")
    p.polls_pass(5)
    browser.evaluate("settab(true)")
    # The poll under way when the tab hid may still finish.
    browser.evaluate("new Promise(r => setTimeout(r, 100))")
    stood = p.polls()
    browser.evaluate("new Promise(r => setTimeout(r, 500))")
    assert p.polls() == stood, "the game polled on while its tab was hidden"
    browser.evaluate("settab(false)")
    p.polls_pass(5)


def reload(browser, server):
    browser.open(server.url("torvanel.html?crc=1"))
    p = Player(browser)
    browser.wait("torvanel.frames.length > 0", TIMEOUT, "the first picture")
    assert browser.evaluate("!FS.analyzePath('/torvanel/torvanel.sco').exists"), \
        "a new browser profile has a best score"
    p.press("return")
    p.release("return")
    # Left alone, the game is lost in about 20 seconds with some score.
    browser.wait("FS.analyzePath('/torvanel/torvanel.sco').exists", 300,
                 "a game to end and save its score")
    browser.wait("Module.torvanelStored >= 1 && !Module.torvanelStoring", TIMEOUT,
                 "the score to be stored")
    saved = browser.evaluate("Array.from(FS.readFile('/torvanel/torvanel.sco'))")
    assert browser.evaluate("FS.readdir('/saved').sort().join()") == ".,..,torvanel.sco", \
        "the browser's storage holds more than the score file"

    browser.reload()
    # The stored score comes in while the first picture is shown, before the
    # first poll can start a game.
    browser.wait("torvanel.polls.length > 0", TIMEOUT, "the first poll after the reload")
    again = browser.evaluate("FS.analyzePath('/torvanel/torvanel.sco').exists && "
                             "Array.from(FS.readFile('/torvanel/torvanel.sco'))")
    assert again == saved, "after a reload the score file is %r, not %r" % (again, saved)


# What another tab of the page does: its own connection to the page's
# IndexedDB, and the record emscripten's IDBFS keeps the score file in.
OTHER_TAB = """new Promise((resolve, reject) => {
    const open = indexedDB.open('/saved');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
        const t = open.result.transaction(['FILE_DATA'], 'readwrite');
        const store = t.objectStore('FILE_DATA');
        let kept = null;
        %s
        t.oncomplete = () => { open.result.close(); resolve(kept); };
        t.onerror = () => reject(t.error);
    };
})"""
STORE_BETTER = OTHER_TAB % """store.put({timestamp: new Date(), mode: 33206,
                   contents: new Uint8Array([0xff, 0xff, 0, 0])}, '/saved/torvanel.sco');"""
READ_STORED = OTHER_TAB % """const r = store.get('/saved/torvanel.sco');
        r.onsuccess = () => { kept = r.result ? Array.from(r.result.contents) : null; };"""


def othertab(browser, server):
    # This tab starts with no best score; while its game goes on another tab
    # stores 65535. The game here ends with less, and must not replace it.
    browser.open(server.url("torvanel.html?crc=1"))
    p = Player(browser)
    browser.wait("torvanel.frames.length > 0", TIMEOUT, "the first picture")
    p.press("return")
    p.release("return")
    since = p.shown()
    browser.wait("torvanel.frames.length > %d" % (since + 10), TIMEOUT, "the game to go on")
    browser.evaluate(STORE_BETTER)
    browser.wait("Module.torvanelStored >= 1 && !Module.torvanelStoring", 300,
                 "a game to end and its score to be stored")
    better = [0xff, 0xff, 0, 0]
    stored = browser.evaluate(READ_STORED)
    assert stored == better, "the other tab's 65535 was replaced by %r" % stored
    here = browser.evaluate("Array.from(FS.readFile('/torvanel/torvanel.sco'))")
    assert here == better, "the next game here would start from %r" % here
    browser.reload()
    # The stored score is in place by the first poll, before any game can start.
    browser.wait("torvanel.polls.length > 0", TIMEOUT, "the first poll after the reload")
    again = browser.evaluate("Array.from(FS.readFile('/torvanel/torvanel.sco'))")
    assert again == better, "after a reload the score file is %r" % again


STORE_SHORT = OTHER_TAB % """store.put({timestamp: new Date(), mode: 33206,
                   contents: new Uint8Array([1, 0, 0])}, '/saved/torvanel.sco');"""


def shortrecord(browser, server):
    # A stored record of 3 bytes is read as the low bytes of the best, and
    # the next better score replaces it whole, as the game's own file.
    browser.open(server.url("torvanel.html?crc=1"))
    browser.wait("torvanel.polls.length > 0", TIMEOUT, "the first poll")
    browser.evaluate(STORE_SHORT)
    browser.reload()
    p = Player(browser)
    browser.wait("torvanel.polls.length > 0", TIMEOUT, "the first poll after the reload")
    assert browser.evaluate("Array.from(FS.readFile('/torvanel/torvanel.sco'))") == [1, 0, 0]
    p.press("return")
    p.release("return")
    browser.wait("FS.readFile('/torvanel/torvanel.sco').length === 4", 300,
                 "a game to end and replace the short file")
    browser.wait("Module.torvanelStored >= 1 && !Module.torvanelStoring", TIMEOUT,
                 "the score to be stored")
    saved = browser.evaluate("Array.from(FS.readFile('/torvanel/torvanel.sco'))")
    assert browser.evaluate(READ_STORED) == saved, "the stored record is not the new best"


def refusal(browser, server):
    # A replay that is not there: one clear line, on the page and the console.
    browser.open(server.url("torvanel.html?replay=replays/none.rpl&fast=1"))
    line = browser.evaluate("new Promise(r => { (function check() { torvanel.failed ? "
                            "r(torvanel.failed) : setTimeout(check, 20); })(); })")
    assert "none.rpl" in line, "the page says %r" % line
    assert browser.evaluate("torvanel.shown") == 0, "a picture was shown"


def loading(browser, server):
    # While the module loads the canvas shows the title screen already, the
    # game's own; a page whose module never comes says so over it.
    browser.call("Network.enable")
    browser.call("Network.setBlockedURLs", urls=["*torvanel.wasm"])
    browser.call("Page.navigate", url=server.url("torvanel.html"))
    line = browser.evaluate("new Promise(r => { (function check() { window.torvanel && "
                            "torvanel.failed ? r(torvanel.failed) : setTimeout(check, 20); })(); })")
    assert "cannot load the game" in line, "the page says %r" % line
    assert browser.evaluate("torvanel.first") is not None, "no picture while loading"
    assert canvascrc(browser) == TITLE, "the canvas does not show the title screen while loading"
    assert browser.evaluate("torvanel.ready") is None, "the game showed a picture without its module"


def quota(browser, server):
    # A full storage quota aborts the store as it commits: said once, on the
    # page and in the console; the tab keeps the best and stores it once
    # there is room. The browser's own abort stands in for the quota's.
    browser.open(server.url("torvanel.html?crc=1"))
    p = Player(browser)
    browser.wait("torvanel.frames.length > 0 && torvanel.polls.length > 0", TIMEOUT,
                 "the first poll")
    browser.evaluate("window.said = []; console.error = (...a) => said.push(a.join(' '));"
                     "window.put = IDBObjectStore.prototype.put;"
                     "IDBObjectStore.prototype.put = function (...a) {"
                     "  const r = put.apply(this, a); this.transaction.abort(); return r; }")
    p.press("return")
    p.release("return")
    browser.wait("FS.analyzePath('/torvanel/torvanel.sco').exists", 300,
                 "a game to end and save its score")
    browser.wait("Module.torvanelUnstored && !Module.torvanelStoring", TIMEOUT,
                 "the store to fail")
    saved = browser.evaluate("Array.from(FS.readFile('/torvanel/torvanel.sco'))")
    browser.evaluate("new Promise(r => setTimeout(r, 7000))")  # two tries more
    assert browser.evaluate("!Module.torvanelStoring"), "a store is stuck"
    notes = browser.evaluate("Array.from(document.querySelectorAll('#torvanel-unstored'))"
                             ".map(n => n.textContent)")
    assert len(notes) == 1 and "cannot be stored" in notes[0], "the page says %r" % notes
    errors = browser.evaluate("said.filter(l => l.includes('cannot be stored'))")
    assert len(errors) == 1, "the console says %r" % errors
    browser.evaluate("IDBObjectStore.prototype.put = put")
    browser.wait("Module.torvanelStored >= 1 && !Module.torvanelUnstored", 30,
                 "the best to be stored once there is room")
    assert browser.evaluate("document.querySelectorAll('#torvanel-unstored').length") == 0, \
        "the note stays"
    browser.reload()
    browser.wait("torvanel.polls.length > 0", TIMEOUT, "the first poll after the reload")
    again = browser.evaluate("Array.from(FS.readFile('/torvanel/torvanel.sco'))")
    assert again == saved, "after a reload the score file is %r, not %r" % (again, saved)


def fromfile(browser, server):
    # Opened as a file the page cannot fetch the game: it says how to serve it.
    # It may fail before it has loaded: the failure is the answer here, so the
    # page is not opened with open(), which takes any failure as the test's.
    url = "file://" + os.path.abspath(sys.argv[1]) + "/torvanel.html"
    browser.call("Page.navigate", url=url)
    line = browser.evaluate("new Promise(r => { (function check() { location.href === %s && "
                            "window.torvanel && torvanel.failed ? r(torvanel.failed) : "
                            "setTimeout(check, 20); })(); })" % json.dumps(url))
    assert "serve this folder" in line and "tools/web.sh" in line, "the page says %r" % line


def main():
    folder = sys.argv[1]
    page.runchecks(folder, (keyboard, loading, pad, hidden, reload, othertab, shortrecord,
                            refusal, quota, fromfile))


if __name__ == "__main__":
    main()
