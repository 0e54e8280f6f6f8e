#!/usr/bin/env python3
"""Debian 12's entries taken from the machine's apt sources
(tools/aptsources.py), a table of the sources machines really have: each
case's files and the deb822 list they must give.

    aptsources_test.py SOURCE
"""

import os
import subprocess
import sys
import tempfile

KEY = "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
# What a machine with no Debian entry gets from the mirror the player names.
MIRROR = "http://mirror.example/debian"
NAMED = """Types: deb deb-src
URIs: %s
Suites: bookworm bookworm-updates
Components: main
%s
""" % (MIRROR, KEY)

# (what, {file name: text}, what it gives; None: refused in one line
# that names the variable, unless the mirror is named)
CASES = [
    ("the installer's one line", {"sources.list": "deb http://mirror.example/debian bookworm main\n"},
     """Types: deb deb-src
URIs: http://mirror.example/debian
Suites: bookworm
Components: main
"""),
    ("one-line, several components, -updates and -security lines, deb-src and comments",
     {"sources.list": """# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_]/ bookworm main
deb http://mirror.example/debian/ bookworm main contrib non-free non-free-firmware
deb-src http://mirror.example/debian/ bookworm main contrib
deb http://security.example/debian-security bookworm-security main non-free-firmware
deb http://mirror.example/debian/ bookworm-updates main non-free-firmware  # point updates
"""},
     """Types: deb deb-src
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb deb-src
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
"""),
    ("one-line [options]: signed-by and trusted kept; architectures, which the caller picks, dropped",
     {"local.list": "deb [ arch=amd64 signed-by=/etc/apt/keyrings/mirror.gpg arch+=i386 ] "
                    "http://mirror.example/debian bookworm main\n"
                    "deb [trusted=yes] file:/srv/debian bookworm main\n"},
     """Types: deb deb-src
URIs: http://mirror.example/debian
Suites: bookworm
Components: main
signed-by: /etc/apt/keyrings/mirror.gpg

Types: deb deb-src
URIs: file:/srv/debian
Suites: bookworm
Components: main
trusted: yes
"""),
    ("deb822 with several suites, as Debian 12's cloud images and Debian 13 have it",
     {"debian.sources": """Types: deb
# a comment between the fields
URIs: http://fr.mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://fr.mirror.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
"""},
     """Types: deb deb-src
URIs: http://fr.mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
%s

Types: deb deb-src
URIs: http://fr.mirror.example/debian-security
Suites: bookworm-security
Components: main
%s
""" % (KEY, KEY)),
    ("another Debian release, one-line: its suites become bookworm's",
     {"sources.list": """deb http://de.mirror.example/debian trixie main
deb http://de.mirror.example/debian trixie-updates main
deb http://security.example/debian-security trixie-security main
deb http://de.mirror.example/debian trixie-backports main
"""},
     """Types: deb deb-src
URIs: http://de.mirror.example/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb deb-src
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
"""),
    ("aliases, sid, the old security layout, several URIs in one deb822 entry",
     {"a.sources": """Types: deb deb-src
URIs: http://one.example/debian/ http://two.example/debian
Suites: stable stable-updates sid
Components: main contrib
Architectures: amd64 i386
""", "b.list": "deb http://security.example/ buster/updates main\n"},
     """Types: deb deb-src
URIs: http://one.example/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb deb-src
URIs: http://two.example/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb deb-src
URIs: http://security.example
Suites: bookworm-security
Components: main
"""),
    ("a deb822 key written inline is kept, continuation lines and all",
     {"k.sources": """Types: deb
URIs: http://mirror.example/debian
Suites: trixie
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZ
 -----END PGP PUBLIC KEY BLOCK-----
"""},
     """Types: deb deb-src
URIs: http://mirror.example/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZ
 -----END PGP PUBLIC KEY BLOCK-----
"""),
    ("disabled, source-only, main-less and other archives' entries: none",
     {"off.sources": """Types: deb
URIs: http://mirror.example/debian
Suites: bookworm
Components: main
Enabled: no
""", "sources.list": """deb-src http://mirror.example/debian bookworm main
deb http://mirror.example/debian bookworm contrib non-free
deb https://apt.example/cloud cloud-sdk-bookworm main
deb http://ubuntu.example/ubuntu noble main universe
deb http://ubuntu.example/ubuntu noble-security main
""", "node.sources": """Types: deb
URIs: https://node.example/node_20.x
Suites: nodistro
Components: main
"""},
     None),
    ("no file at all", {}, None),
]


def main():
    tool = os.path.join(sys.argv[1], "tools", "aptsources.py")
    failures = 0
    for what, files, want in CASES:
        with tempfile.TemporaryDirectory() as work:
            paths = []
            for name, text in sorted(files.items()):
                paths.append(os.path.join(work, name))
                with open(paths[-1], "w") as f:
                    f.write(text)
            # A mirror named where the machine has a Debian entry changes nothing.
            for mirror in ("", MIRROR + "/"):
                env = dict(os.environ, TORVANEL_DEBIAN_MIRROR=mirror)
                got = subprocess.run([sys.executable, tool] + (paths or [os.devnull]),
                                     capture_output=True, text=True, env=env)
                wanted = want if want is not None else NAMED if mirror else ""
                status = 1 if want is None and not mirror else 0
                if got.returncode != status or got.stdout != wanted or (
                        status and (got.stderr.count("\n") != 1 or
                                    "TORVANEL_DEBIAN_MIRROR" not in got.stderr)):
                    failures += 1
                    print("FAIL: %s (mirror %r): status %d\n--- got\n%s--- wanted\n%s%s" %
                          (what, mirror, got.returncode, got.stdout, wanted, got.stderr),
                          file=sys.stderr)
    # Only the binaries, for a binary package; a file that is not there is
    # one line and status 1.
    got = subprocess.run([sys.executable, tool, "--types", "deb", "/nonexistent/sources.list"],
                         capture_output=True, text=True)
    if got.returncode != 1 or got.stderr.count("\n") != 1 or "/nonexistent" not in got.stderr:
        failures += 1
        print("FAIL: a missing file: status %d, %r" % (got.returncode, got.stderr), file=sys.stderr)
    with tempfile.NamedTemporaryFile("w", suffix=".list") as f:
        f.write("deb http://mirror.example/debian trixie main\n")
        f.flush()
        got = subprocess.run([sys.executable, tool, "--types", "deb", f.name],
                             capture_output=True, text=True)
        if not got.stdout.startswith("Types: deb\n"):
            failures += 1
            print("FAIL: --types deb gives %r" % got.stdout, file=sys.stderr)
    if failures:
        print("%d failure(s)" % failures, file=sys.stderr)
        return 1
    print("%d source lists: as expected" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
