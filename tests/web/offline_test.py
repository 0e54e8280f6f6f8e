"""The page installable and playable offline, in headless Chromium:

- install: the manifest as the browser reads it (name, short name, icons
  of 192 and 512 pixels that are PNGs of that size, fullscreen, colours)
  and nothing the browser holds against installing the page;
- offline: after one visit, with the server gone and the network off,
  the page loads from its service worker and plays, from its own address
  and from its folder's; every file it loaded is one the worker keeps;
- update: a new build of the page (another file, the service worker made
  again by cmake/serviceworker.cmake) replaces the old one at the next
  visit: the page loads again as the new build, the old build's cache is
  gone, and offline it is the new build that starts.

Usage: offline_test.py PAGE_DIR CMAKE SOURCE_DIR"""

import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.request

import page
from play_test import TITLE, TIMEOUT


def controlled(browser):
    browser.wait("!!navigator.serviceWorker.controller && "
                 "navigator.serviceWorker.controller.state === 'activated'", TIMEOUT,
                 "the service worker to take over")


def visit(browser, url):
    """Opens `url` as a player does (not past the service worker, as a
    reload ignoring the cache would) and waits for the game's own first
    picture."""
    browser.call("Page.navigate", url=url)
    browser.wait("document.readyState === 'complete' && window.torvanel && "
                 "torvanel.ready !== null", TIMEOUT, "the game's first picture at " + url)


def offline(browser):
    browser.call("Network.enable")
    browser.call("Network.emulateNetworkConditions", offline=True, latency=0,
                 downloadThroughput=-1, uploadThroughput=-1)


def kept(folder):
    worker = open(os.path.join(folder, "sw.js")).read()
    files = re.search(r"var FILES = \[(.*)\];", worker).group(1)
    return re.search(r"var CACHE = '([^']+)';", worker).group(1), re.findall(r"'([^']+)'", files)


def install(browser, server, folder):
    visit(browser, server.url("torvanel.html"))
    manifest = browser.call("Page.getAppManifest")
    assert not manifest.get("errors"), "the manifest has errors: %r" % manifest["errors"]
    data = json.loads(manifest["data"])
    for field in ("name", "short_name", "background_color", "theme_color", "start_url"):
        assert data.get(field), "the manifest has no %s" % field
    assert data["display"] in ("fullscreen", "standalone"), "display %r" % data["display"]
    sizes = {}
    for icon in data["icons"]:
        if icon.get("type") != "image/png":
            continue
        with urllib.request.urlopen(server.url(icon["src"])) as r:
            png = r.read()
        assert png[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % icon["src"]
        w, h = struct.unpack(">II", png[16:24])
        assert icon["sizes"] == "%dx%d" % (w, h), "%s is %dx%d" % (icon["src"], w, h)
        sizes[w] = icon["src"]
    assert 192 in sizes and 512 in sizes, "PNG icons of %r pixels" % sorted(sizes)
    # The icons are among the files kept for offline.
    assert set(sizes.values()) <= set(kept(folder)[1]), "the icons are not kept offline"
    controlled(browser)
    errors = browser.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
    assert not errors, "the browser would not install the page: %r" % errors


def offlinecheck(browser, folder):
    server = page.Server(folder)
    try:
        visit(browser, server.url("torvanel.html"))
        controlled(browser)
        # Every file the page loaded from its server is kept.
        loaded = browser.evaluate(
            "[location.pathname].concat(performance.getEntriesByType('resource')"
            ".map(e => new URL(e.name)).filter(u => u.origin === location.origin)"
            ".map(u => u.pathname))")
        files = {"/" + f for f in kept(folder)[1]}
        missing = sorted(set(loaded) - files - {"/sw.js"})
        assert not missing, "not kept for offline: %r" % missing
        address = server.url("torvanel.html?crc=1")
        root = server.url("")
    finally:
        server.close()
    offline(browser)
    for url in (address, root):
        visit(browser, url)
    browser.call("Page.navigate", url=address)
    browser.wait("window.torvanel && torvanel.polls.length > 10", TIMEOUT, "the game offline")
    assert browser.evaluate("torvanel.frames[0]") == TITLE, "offline the title is not the game's"


MARK = "<!-- a newer build -->"


def update(browser, folder, cmake, source):
    with tempfile.TemporaryDirectory(prefix="torvanel-update-") as served:
        served = os.path.join(served, "web")
        shutil.copytree(folder, served, symlinks=True)
        server = page.Server(served)
        try:
            visit(browser, server.url("torvanel.html"))
            controlled(browser)
            old = browser.evaluate("caches.keys()")
            assert old == [kept(served)[0]], "caches %r" % old

            # The next build: one file differs, its worker is made again.
            path = os.path.join(served, "torvanel.html")
            html = open(path).read()
            open(path, "w").write(html.replace("</body>", MARK + "\n</body>"))
            name, files = kept(served)
            made = subprocess.run([
                cmake, "-DPAGE=" + served, "-DTEMPLATE=" + os.path.join(source, "web", "sw.js"),
                "-DFILES=" + ";".join(files),
                "-P", os.path.join(source, "cmake", "serviceworker.cmake")])
            assert made.returncode == 0, "cmake/serviceworker.cmake failed"
            new = kept(served)[0]
            assert new != name, "a new build kept the cache name %s" % name

            # The old build may start once; its new worker takes over and
            # the page loads again as the new build, nothing pressed.
            browser.call("Page.navigate", url=server.url("torvanel.html"))
            # The page reloads itself meanwhile: between two documents there is none.
            browser.wait("document.documentElement && "
                         "document.documentElement.outerHTML.includes(%s) && "
                         "window.torvanel && torvanel.ready !== null" % json.dumps(MARK),
                         TIMEOUT, "the new build to take over")
            browser.wait("caches.keys().then(k => k.join() === %s)" % json.dumps(new), TIMEOUT,
                         "the old build's cache to go")
        finally:
            server.close()
        offline(browser)
        visit(browser, server.url("torvanel.html"))
        assert browser.evaluate("document.documentElement.outerHTML.includes(%s)"
                                % json.dumps(MARK)), "offline the old build starts"


def main():
    folder, cmake, source = sys.argv[1:4]
    failures = 0
    for name in ("install", "offline", "update"):
        browser = page.Browser()
        try:
            if name == "install":
                server = page.Server(folder)
                try:
                    install(browser, server, folder)
                finally:
                    server.close()
            elif name == "offline":
                offlinecheck(browser, folder)
            else:
                update(browser, folder, cmake, source)
            print("%s: passed" % name)
        except (AssertionError, TimeoutError, RuntimeError) as e:
            print("%s: FAILED: %s" % (name, e))
            failures += 1
        finally:
            browser.close()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
