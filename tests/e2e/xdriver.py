"""A private X server and the few Xlib calls a player's hands and eyes need.

Xvfb is started on a display number it picks itself (-displayfd), so any
number of suites can run side by side. Keys go in through XTest, pictures
come out through XGetImage, and a window manager's close request is the
same WM_DELETE_WINDOW client message a real one sends.
"""

import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import time

# How long anything may take on a loaded machine before it counts as broken.
PATIENCE = float(os.environ.get("E2E_PATIENCE", "30"))


class Failure(Exception):
    """A check that failed; the message is the one line the runner prints."""


def waitfor(what, condition, timeout=PATIENCE, interval=0.02):
    """Polls until condition() is true (returning its value) or fails."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def _lib(name):
    path = ctypes.util.find_library(name)
    for candidate in ([path] if path else []) + ["lib%s.so.6" % name]:
        try:
            return ctypes.CDLL(candidate)
        except OSError:
            pass
    sys.exit("e2e: cannot load lib%s (tools/test.sh installs libx11-6 and libxtst6)" % name)


_x = _lib("X11")
_xtst = _lib("Xtst")

c_window = ctypes.c_ulong
c_atom = ctypes.c_ulong


class _XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
        ("obdata", ctypes.c_void_p),
        ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p),
        ("get_pixel", ctypes.c_void_p), ("put_pixel", ctypes.c_void_p),
        ("sub_image", ctypes.c_void_p), ("add_pixel", ctypes.c_void_p),
    ]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
        ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", c_window), ("class_", ctypes.c_int),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class _XSizeHints(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_long)] + [(n, ctypes.c_int) for n in (
        "x", "y", "width", "height", "min_width", "min_height", "max_width", "max_height",
        "width_inc", "height_inc", "min_aspect_x", "min_aspect_y", "max_aspect_x",
        "max_aspect_y", "base_width", "base_height", "win_gravity")]


P_MINSIZE, P_MAXSIZE = 16, 32


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", c_window), ("message_type", c_atom),
        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XDefaultRootWindow.restype = c_window
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XQueryTree.argtypes = [ctypes.c_void_p, c_window, ctypes.POINTER(c_window),
                          ctypes.POINTER(c_window), ctypes.POINTER(ctypes.POINTER(c_window)),
                          ctypes.POINTER(ctypes.c_uint)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XFetchName.argtypes = [ctypes.c_void_p, c_window, ctypes.POINTER(ctypes.c_char_p)]
_x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, c_window,
                                    ctypes.POINTER(_XWindowAttributes)]
_x.XGetImage.restype = ctypes.POINTER(_XImage)
_x.XGetImage.argtypes = [ctypes.c_void_p, c_window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                         ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x.XKeysymToKeycode.restype = ctypes.c_ubyte
_x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XStringToKeysym.restype = ctypes.c_ulong
_x.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x.XInternAtom.restype = c_atom
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XSendEvent.argtypes = [ctypes.c_void_p, c_window, ctypes.c_int, ctypes.c_long,
                          ctypes.POINTER(_XEvent)]
_x.XSetInputFocus.argtypes = [ctypes.c_void_p, c_window, ctypes.c_int, ctypes.c_ulong]
_x.XWarpPointer.argtypes = [ctypes.c_void_p, c_window, c_window, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
_x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, c_window, ctypes.c_int, ctypes.c_int,
                                 ctypes.c_uint, ctypes.c_uint]
_x.XGetWMNormalHints.argtypes = [ctypes.c_void_p, c_window, ctypes.c_void_p,
                                 ctypes.POINTER(ctypes.c_long)]
_x.XFetchName.restype = ctypes.c_int
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XUnmapWindow.argtypes = [ctypes.c_void_p, c_window]
_x.XMapWindow.argtypes = [ctypes.c_void_p, c_window]
_x.XFlush.argtypes = [ctypes.c_void_p]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                    ctypes.c_ulong]
_xtst.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 4

# A window can vanish between finding it and reading it (the game is
# leaving); Xlib's default handler would end this process for that.
_ERRORHANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x.XSetErrorHandler.argtypes = [_ERRORHANDLER]
_x.XSetErrorHandler.restype = ctypes.c_void_p
_xerrors = []


@_ERRORHANDLER
def _onerror(display, event):
    _xerrors.append(1)
    return 0


_x.XSetErrorHandler(_onerror)
_DESTROYIMAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))

_libc = ctypes.CDLL(None, use_errno=True)


def dieswithparent():
    """For Popen's preexec_fn: the child gets SIGTERM if this process dies
    (say, killed by ctest's timeout), so no server or game is left behind."""
    _libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


WIDTH, HEIGHT = 320, 240
IS_VIEWABLE = 2
ZPIXMAP = 2


class Picture:
    """The game's 320x240 picture as the X server shows it, one (r, g, b)
    per game pixel whatever the window's scale."""

    def __init__(self, rgb, scaled):
        self.rgb = rgb  # bytes, 3 per pixel, row by row
        self.scaled = scaled

    def at(self, x, y):
        i = 3 * (y * WIDTH + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def __eq__(self, other):
        return isinstance(other, Picture) and self.rgb == other.rgb

    def pixels(self, x0=0, y0=0, x1=WIDTH, y1=HEIGHT):
        """(x, y, (r, g, b)) over the rectangle [x0, x1) x [y0, y1)."""
        for y in range(y0, y1):
            row = 3 * y * WIDTH
            for x in range(x0, x1):
                i = row + 3 * x
                yield x, y, (self.rgb[i], self.rgb[i + 1], self.rgb[i + 2])

    def lit(self, x0=0, y0=0, x1=WIDTH, y1=HEIGHT):
        return [(x, y, c) for x, y, c in self.pixels(x0, y0, x1, y1) if c != (0, 0, 0)]

    def topng(self, path):
        import struct
        import zlib
        raw = b"".join(b"\0" + self.rgb[3 * WIDTH * y:3 * WIDTH * (y + 1)]
                       for y in range(HEIGHT))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(
                ">I", zlib.crc32(body) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


class Xserver:
    """Xvfb on a free display, stopped again by stop() or on leaving a with."""

    def __init__(self, width=800, height=600):
        if shutil.which("Xvfb") is None:
            raise Failure("Xvfb is not installed (tools/test.sh installs xvfb)")
        read, write = os.pipe()
        self.log = open(os.devnull, "wb")
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True, preexec_fn=dieswithparent)
        os.close(write)
        number = b""
        deadline = time.monotonic() + PATIENCE
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                os.close(read)
                self.stop()
                raise Failure("Xvfb did not start")
            got = os.read(read, 16)
            if not got:
                break
            number += got
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.dpy = _x.XOpenDisplay(self.name.encode())
        if not self.dpy:
            self.stop()
            raise Failure("cannot connect to Xvfb on " + self.name)
        self.root = _x.XDefaultRootWindow(self.dpy)
        ints = [ctypes.c_int() for _ in range(4)]
        if not _xtst.XTestQueryExtension(self.dpy, *[ctypes.byref(i) for i in ints]):
            self.stop()
            raise Failure("the X server has no XTest extension")
        self.held = set()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if getattr(self, "dpy", None):
            for key in list(self.held):
                self.up(key)
            _x.XCloseDisplay(self.dpy)
            self.dpy = None
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(PATIENCE)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("XAUTHORITY", None)
        return env

    # Windows

    def _children(self, window):
        root, parent = c_window(), c_window()
        children = ctypes.POINTER(c_window)()
        count = ctypes.c_uint()
        if not _x.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                             ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            _x.XFree(children)
        return found

    def _name(self, window):
        name = ctypes.c_char_p()
        if not _x.XFetchName(self.dpy, window, ctypes.byref(name)) or not name.value:
            return None
        value = name.value.decode(errors="replace")
        _x.XFree(name)
        return value

    def _attributes(self, window):
        attributes = _XWindowAttributes()
        del _xerrors[:]
        _x.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes))
        _x.XSync(self.dpy, 0)
        return None if _xerrors else attributes

    def windows(self, title):
        """Mapped top-level windows with this title, or this title and a
        note in brackets after it ("TORVANEL (Escape leaves)")."""
        _x.XSync(self.dpy, 0)
        found = []
        for window in self._children(self.root):
            name = self._name(window)
            if name == title or (name or "").startswith(title + " ("):
                a = self._attributes(window)
                if a is not None and a.map_state == IS_VIEWABLE:
                    found.append(window)
        return found

    def window(self, title, timeout=PATIENCE):
        return waitfor("a window titled %r" % title,
                       lambda: (self.windows(title) or [None])[0], timeout)

    def size(self, window):
        a = self._attributes(window)
        return (a.width, a.height) if a else None

    def title(self, window):
        return self._name(window)

    def resize(self, window, width, height):
        """Resizes the window as a player dragging its corner would, moved to
        the screen's corner so that all of it can be read back."""
        _x.XMoveResizeWindow(self.dpy, window, 0, 0, width, height)
        _x.XSync(self.dpy, 0)

    def sizelimits(self, window):
        """The (min, max) sizes the window asks of a window manager, None
        for either it leaves open."""
        hints, supplied = _XSizeHints(), ctypes.c_long()
        if not _x.XGetWMNormalHints(self.dpy, window, ctypes.byref(hints),
                                    ctypes.byref(supplied)):
            return None, None
        low = (hints.min_width, hints.min_height) if hints.flags & P_MINSIZE else None
        high = (hints.max_width, hints.max_height) if hints.flags & P_MAXSIZE else None
        return low, high

    def _image(self, window):
        """(width, height, stride, data) of the whole window read back, 4
        bytes a pixel, blue first, or None if it cannot be read now."""
        a = self._attributes(window)
        if a is None:
            return None
        del _xerrors[:]
        image = _x.XGetImage(self.dpy, window, 0, 0, a.width, a.height, ~0, ZPIXMAP)
        _x.XSync(self.dpy, 0)
        if not image or _xerrors:
            return None
        try:
            im = image.contents
            if im.bits_per_pixel != 32:
                raise Failure("unexpected X image format: %d bits per pixel" %
                              im.bits_per_pixel)
            shifts = [(mask & -mask).bit_length() - 1
                      for mask in (im.red_mask, im.green_mask, im.blue_mask)]
            if im.byte_order != 0 or shifts != [16, 8, 0]:
                raise Failure("unexpected X pixel layout")
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            return im.width, im.height, im.bytes_per_line, data
        finally:
            _DESTROYIMAGE(image.contents.destroy_image)(image)

    def pixels(self, window):
        """(width, height, rgb) of the whole window, 3 bytes a pixel, or None."""
        got = self._image(window)
        if got is None:
            return None
        w, h, stride, data = got
        out = bytearray(3 * w * h)
        for y in range(h):
            row = data[y * stride:y * stride + 4 * w]
            out[3 * w * y + 0:3 * w * (y + 1):3] = row[2::4]
            out[3 * w * y + 1:3 * w * (y + 1):3] = row[1::4]
            out[3 * w * y + 2:3 * w * (y + 1):3] = row[0::4]
        return w, h, bytes(out)

    def capture(self, window):
        """The window's picture, or None if it cannot be read now."""
        got = self._image(window)
        if got is None:
            return None
        w, h, stride, data = got
        if (w, h) == (WIDTH, HEIGHT) and stride == 4 * w:
            out = bytearray(3 * WIDTH * HEIGHT)
            out[0::3] = data[2::4]
            out[1::3] = data[1::4]
            out[2::3] = data[0::4]
            return Picture(bytes(out), False)
        # A scaled window: read each game pixel at its centre, the picture
        # as large as whole pixels fit, centred (a resized window).
        out = bytearray()
        n = max(1, min(w // WIDTH, h // HEIGHT))
        left, top = max(0, (w - WIDTH * n) // 2), max(0, (h - HEIGHT * n) // 2)
        cols = [4 * (left + (2 * x + 1) * n // 2) for x in range(WIDTH)]
        for y in range(HEIGHT):
            row = (top + (2 * y + 1) * n // 2) * stride
            for c in cols:
                i = row + c
                out += bytes((data[i + 2], data[i + 1], data[i]))
        return Picture(bytes(out), True)

    def focus(self, window):
        """Gives the window the keyboard, as clicking into it would."""
        a = self._attributes(window)
        if a is None:
            return
        _x.XWarpPointer(self.dpy, 0, window, 0, 0, 0, 0, a.width // 2, a.height // 2)
        _x.XSetInputFocus(self.dpy, window, 2, 0)  # RevertToParent, CurrentTime
        _x.XSync(self.dpy, 0)

    def close(self, window):
        """Asks the window to close, as a window manager does."""
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = _x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = _x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        _x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        _x.XSync(self.dpy, 0)

    def hide(self, window):
        """Takes the window off the screen, as iconifying it does."""
        _x.XUnmapWindow(self.dpy, window)
        _x.XSync(self.dpy, 0)

    def show(self, window):
        _x.XMapWindow(self.dpy, window)
        _x.XSync(self.dpy, 0)

    # Keys, by X keysym name ("Return", "Up", "a", ...)

    def _keycode(self, key):
        sym = _x.XStringToKeysym(key.encode())
        code = _x.XKeysymToKeycode(self.dpy, sym) if sym else 0
        if not code:
            raise Failure("no key %r on this X server" % key)
        return code

    def down(self, key):
        _xtst.XTestFakeKeyEvent(self.dpy, self._keycode(key), 1, 0)
        _x.XSync(self.dpy, 0)
        self.held.add(key)

    def up(self, key):
        _xtst.XTestFakeKeyEvent(self.dpy, self._keycode(key), 0, 0)
        _x.XSync(self.dpy, 0)
        self.held.discard(key)
