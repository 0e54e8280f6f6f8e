#!/usr/bin/env python3
"""Debian 12's archive as the machine reaches Debian: its apt source entries
turned into a deb822 list of bookworm's suites on the same mirrors.

    aptsources.py [--types "deb deb-src"] [FILE...]

FILEs are apt's own (sources.list and *.list one entry a line, *.sources in
deb822); by default /etc/apt/sources.list and /etc/apt/sources.list.d/*.
Every enabled entry of a Debian suite (a codename or an alias, with or
without -updates or -security) counts, whatever the machine runs: its URI
and options are kept, but for its architectures (the caller's apt options
choose them), its suite becomes bookworm's of the same kind, and only main
is asked for, which is where everything fetched from it lives.
A machine with no Debian entry (Ubuntu, say) takes the Debian mirror named
by TORVANEL_DEBIAN_MIRROR (its URL, as http://HOST/debian), bookworm and
bookworm-updates from it.

Prints the entries on stdout; status 1 and one line on stderr when a file
cannot be read, or when there is no Debian entry and no mirror is named.
"""

import argparse
import glob
import os
import sys

SUITE = "bookworm"
DEBIAN = {"buster", "bullseye", "bookworm", "trixie", "forky", "duke", "sid", "oldoldstable",
          "oldstable", "stable", "testing", "unstable"}
# One-line option names whose deb822 field has another name.
FIELDS = {"arch": "Architectures", "lang": "Languages", "target": "Targets"}
# Left to the caller: a sysroot's apt asks for another architecture.
DROPPED = {"architectures", "architectures-add", "architectures-remove"}
KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"
MIRROR = "TORVANEL_DEBIAN_MIRROR"


class Entry:
    def __init__(self, types, uris, suites, components, options):
        self.types, self.uris, self.suites = types, uris, suites
        self.components, self.options = components, options


def oneline(text):
    """Entries of a sources.list: type [options] URI suite component..."""
    entries = []
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        kind, _, rest = line.partition(" ")
        rest = rest.strip()
        options = []
        if rest.startswith("["):
            inside, _, rest = rest[1:].partition("]")
            for option in inside.split():
                name, _, value = option.partition("=")
                name = FIELDS.get(name, name)
                if name.endswith(("+", "-")) or name.lower() in DROPPED:
                    continue
                options.append((name, value))
        words = rest.split()
        if kind not in ("deb", "deb-src") or len(words) < 2:
            continue
        entries.append(Entry([kind], [words[0]], [words[1]], words[2:], options))
    return entries


def deb822(text):
    """Entries of a .sources file: paragraphs of fields, continued by
    indented lines ("." for an empty one, as in an inline key)."""
    entries = []
    for paragraph in paragraphs(text):
        fields = {}
        order = []
        for name, value in paragraph:
            fields[name.lower()] = value
            order.append((name, value))
        if fields.get("enabled", "yes").strip().lower() == "no":
            continue
        words = {f: fields.get(f, "").split() for f in ("types", "uris", "suites", "components")}
        options = [(n, v) for n, v in order
                   if n.lower() not in {"types", "uris", "suites", "components", "enabled"} | DROPPED]
        entries.append(Entry(words["types"], words["uris"], words["suites"],
                             words["components"], options))
    return entries


def paragraphs(text):
    paragraph = []
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if not line.strip():
            if paragraph:
                yield paragraph
            paragraph = []
        elif line[0] in " \t" and paragraph:
            name, value = paragraph[-1]
            paragraph[-1] = (name, value + "\n" + line)
        else:
            name, _, value = line.partition(":")
            paragraph.append((name.strip(), value.strip()))
    if paragraph:
        yield paragraph


def bookworms(suite):
    """Bookworm's suite of the same kind as a Debian suite, or None."""
    for old, new in (("/updates", "-security"), ("-security", "-security"),
                     ("-updates", "-updates"), ("", "")):
        if suite.endswith(old) and suite[:len(suite) - len(old)] in DEBIAN:
            return SUITE + new
    return None


def derive(entries):
    """[(URI, suites, options)], in the order the machine lists them; empty
    when none is Debian's."""
    found = []
    for e in entries:
        if "deb" not in e.types or "main" not in e.components:
            continue
        suites = [s for s in map(bookworms, e.suites) if s]
        for uri in e.uris:
            uri = uri.rstrip("/")
            for known in found:
                if known[0] == uri and known[2] == e.options:
                    known[1].extend(s for s in suites if s not in known[1])
                    break
            else:
                if suites:
                    found.append((uri, list(dict.fromkeys(suites)), e.options))
    return found


def fallback():
    """The mirror the player names, or None."""
    uri = os.environ.get(MIRROR, "").strip().rstrip("/")
    if not uri:
        return None
    return [(uri, [SUITE, SUITE + "-updates"], [("Signed-By", KEYRING)])]


def render(found, types):
    out = []
    for uri, suites, options in found:
        lines = ["Types: " + types, "URIs: " + uri, "Suites: " + " ".join(suites),
                 "Components: main"]
        # An inline key starts on the next line.
        lines += [n + ":" + (v if v.startswith("\n") else " " + v) for n, v in options]
        out.append("\n".join(lines) + "\n")
    return "\n".join(out)


def read(files):
    entries = []
    for name in files:
        with open(name, encoding="utf-8") as f:
            text = f.read()
        entries += deb822(text) if name.endswith(".sources") else oneline(text)
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--types", default="deb deb-src")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or ["/etc/apt/sources.list"] + sorted(
        glob.glob("/etc/apt/sources.list.d/*.list") + glob.glob("/etc/apt/sources.list.d/*.sources"))
    try:
        entries = read(f for f in files if args.files or os.path.isfile(f))
    except OSError as error:
        print("aptsources: cannot read %s: %s" % (error.filename, error.strerror), file=sys.stderr)
        return 1
    except UnicodeDecodeError as error:
        print("aptsources: cannot read a file: %s" % error, file=sys.stderr)
        return 1
    found = derive(entries) or fallback()
    if not found:
        print("aptsources: apt here has no Debian entry: set %s to a Debian mirror's URL "
              "(as http://HOST/debian) and try again" % MIRROR, file=sys.stderr)
        return 1
    sys.stdout.write(render(found, args.types))
    return 0


if __name__ == "__main__":
    sys.exit(main())
