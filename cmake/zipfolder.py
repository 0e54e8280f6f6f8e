#!/usr/bin/env python3
"""Packs a folder into a zip that is the same bytes wherever and whenever it
is made: its entries in order of name, dated SOURCE_DATE_EPOCH (in UTC),
modes rwxr-xr-x for folders and programs and rw-r--r-- for the rest, no
owner, no other time.

    zipfolder.py ZIP FOLDER EPOCH      (FOLDER packed as FOLDER/..., from its parent)
"""

import os
import sys
import time
import zipfile


def entry(name, date, mode):
    info = zipfile.ZipInfo(name, date)
    info.create_system = 3  # Unix, for the modes
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_STORED if name.endswith("/") else zipfile.ZIP_DEFLATED
    return info


def main():
    out, folder, epoch = sys.argv[1], os.path.normpath(sys.argv[2]), int(sys.argv[3])
    # A zip's dates run from 1980.
    date = time.gmtime(max(epoch, 315532800))[:6]
    parent = os.path.dirname(folder)
    names = []
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        names.append((top, True))
        names += [(os.path.join(top, f), False) for f in sorted(files)]
    with zipfile.ZipFile(out + ".part", "w") as z:
        for path, isdir in names:
            name = os.path.relpath(path, parent)
            if isdir:
                z.writestr(entry(name + "/", date, 0o40755), b"")
            else:
                program = os.stat(path).st_mode & 0o100
                with open(path, "rb") as f:
                    z.writestr(entry(name, date, 0o100755 if program else 0o100644), f.read(),
                               compresslevel=9)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
