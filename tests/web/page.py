"""The web page in a real browser, for the tests and the benchmark: serves
the built page (and the golden replays under /replays/) on 127.0.0.1, starts
Debian's headless Chromium on an empty profile and drives it through the
DevTools protocol, with a minimal WebSocket client of its own (the standard
library has none)."""

import base64
import functools
import http.server
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request


class Server:
    """The page folder at /, the replays folder at /replays/."""

    def __init__(self, page, replays=None):
        page, replays = os.path.abspath(page), replays and os.path.abspath(replays)

        class Handler(http.server.SimpleHTTPRequestHandler):
            def translate_path(self, path):
                path = path.split("?", 1)[0]
                if replays and path.startswith("/replays/"):
                    return os.path.join(replays, os.path.basename(path))
                return super().translate_path(path)

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        Handler.extensions_map = dict(Handler.extensions_map, **{".wasm": "application/wasm"})
        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=page))
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class WebSocket:
    """Text frames over a client WebSocket: enough for the DevTools protocol."""

    def __init__(self, url, timeout):
        m = re.match(r"ws://([^/:]+):(\d+)(/.*)", url)
        self.sock = socket.create_connection((m.group(1), int(m.group(2))), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET %s HTTP/1.1\r\nHost: %s:%s\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n"
                           % (m.group(3), m.group(1), m.group(2), key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the browser closed the DevTools socket")
            head += chunk
        head, self.buffer = head.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ConnectionError("no WebSocket: " + head.decode(errors="replace"))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("the browser closed the DevTools socket")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def _send(self, opcode, payload):
        head = bytes([0x80 | opcode])
        n = len(payload)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def send(self, text):
        self._send(0x1, text.encode())

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            mask = self._read(4) if b1 & 0x80 else None
            payload = self._read(n)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            opcode = b0 & 0x0F
            if opcode == 0x8:
                raise ConnectionError("the browser closed the DevTools socket")
            if opcode == 0x9:
                self._send(0xA, payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if b0 & 0x80:
                    return message.decode()

    def close(self):
        try:
            self._send(0x8, b"")
        except OSError:
            pass
        self.sock.close()


class Browser:
    """Headless Chromium on a new empty profile, with one page to drive."""

    def __init__(self, timeout=60):
        self.profile = tempfile.mkdtemp(prefix="torvanel-chromium-")
        command = [shutil.which("chromium") or "chromium", "--headless", "--disable-gpu",
                   "--disable-quic", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--no-default-browser-check",
                   "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                   "--window-size=1280,800", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = self._port(timeout)
        deadline = time.monotonic() + timeout
        page = None
        while page is None:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            page = pages[0] if pages else None
            if page is None and time.monotonic() > deadline:
                raise TimeoutError("Chromium opened no page")
        self.ws = WebSocket(page["webSocketDebuggerUrl"], timeout)
        self.next = 0
        self.events = []
        self.call("Runtime.enable")
        self.call("Page.enable")

    def _port(self, timeout):
        # Chromium writes the port it chose into the profile.
        path = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                raise RuntimeError("Chromium ended with status %d" % self.process.returncode)
            try:
                with open(path) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise TimeoutError("Chromium gave no DevTools port")
            time.sleep(0.05)

    def call(self, method, **params):
        self.next += 1
        ident = self.next
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait(self, expression, timeout, what=None):
        """Polls `expression` until it is true; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            failed = self.evaluate("window.torvanel && torvanel.failed")
            if failed:
                raise AssertionError("the page failed: %s" % failed)
            if time.monotonic() > deadline:
                raise TimeoutError("waited %gs for %s" % (timeout, what or expression))
            time.sleep(0.02)

    def open(self, url):
        self.call("Page.navigate", url=url)
        self.wait("document.readyState === 'complete' && location.href === %s" % json.dumps(url),
                  60, "the page to load")

    def reload(self):
        self.evaluate("window.torvanelGone = true")
        self.call("Page.reload", ignoreCache=True)
        self.wait("!window.torvanelGone && document.readyState === 'complete'", 60,
                  "the page to load again")

    def key(self, kind, key, code, keycode, modifiers=0):
        """One key event as the keyboard sends it: kind is keyDown or keyUp."""
        self.call("Input.dispatchKeyEvent", type="rawKeyDown" if kind == "keyDown" else kind,
                  key=key, code=code, windowsVirtualKeyCode=keycode,
                  nativeVirtualKeyCode=keycode, modifiers=modifiers)

    def emulate(self, width, height, scale, mobile=True):
        """A screen of `width` x `height` CSS pixels, `scale` device pixels
        to one; `mobile`: a phone's viewport and a touch screen."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile,
                  screenOrientation={"type": "portraitPrimary" if height >= width
                                     else "landscapePrimary",
                                     "angle": 0 if height >= width else 90})
        self.call("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=5)

    def touch(self, kind, points):
        """Touches as a touch screen sends them: kind is touchStart or
        touchMove with every finger down, [(id, x, y)], the ones gone
        lifted; touchEnd lifts them all."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"id": i, "x": x, "y": y} for i, x, y in points])

    def event(self, method, timeout=60):
        """Waits for the next event `method` of the DevTools protocol."""
        deadline = time.monotonic() + timeout
        while True:
            for i, message in enumerate(self.events):
                if message.get("method") == method:
                    return self.events.pop(i)
            if time.monotonic() > deadline:
                raise TimeoutError("no %s in %gs" % (method, timeout))
            self.events.append(json.loads(self.ws.receive()))

    def advance(self, ms):
        """Lets `ms` milliseconds of the page's virtual time pass (see
        Emulation.setVirtualTimePolicy): its timers, clock and pace."""
        self.call("Emulation.setVirtualTimePolicy", policy="advance", budget=ms)
        self.event("Emulation.virtualTimeBudgetExpired")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.ws.close()
        except OSError:
            pass
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def recorded(replays, name):
    """A golden run as recorded: its pictures' CRCs, and its score file's
    bytes (None where the run leaves none)."""
    frames = open(os.path.join(replays, name + ".frames")).read().split()
    sco = os.path.join(replays, name + ".sco")
    return frames, (open(sco, "rb").read() if os.path.exists(sco) else None)


def comparerun(name, got, want, gotsco, wantsco):
    """Ends the test at the first way a run differs from its recording."""
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            sys.exit("%s: frame %d differs: CRC %s, expected %s" % (name, i, g, w))
    if len(got) != len(want):
        sys.exit("%s: %d frames presented, expected %d (all the first %d match)"
                 % (name, len(got), len(want), min(len(got), len(want))))
    if gotsco != wantsco:
        shown = lambda b: b.hex() if b is not None else "(none)"
        sys.exit("%s: score file %s, expected %s" % (name, shown(gotsco), shown(wantsco)))


def runchecks(folder, checks):
    """Runs each check in a browser of its own, against one server, and exits
    1 if any failed."""
    server = Server(folder)
    failures = 0
    for check in checks:
        browser = Browser()
        try:
            check(browser, server)
            print("%s: passed" % check.__name__)
        except (AssertionError, TimeoutError, RuntimeError) as e:
            print("%s: FAILED: %s" % (check.__name__, e))
            failures += 1
        finally:
            browser.close()
    server.close()
    sys.exit(1 if failures else 0)
