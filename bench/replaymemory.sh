#!/usr/bin/env bash
# Peak memory of loading the largest replay the program takes (64 MiB, every
# poll a run of its own), against the file's size. The video driver is one
# that does not exist, so the program ends right after the load. Prints a
# line; asserts nothing.
# Usage: bench/replaymemory.sh   (PROGRAM=path measures another build)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target torvanel >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch/big.rpl" <<'PY'
import struct, sys
size = 64 * 1024 * 1024
runs = (size - 24) // 8
with open(sys.argv[1], "wb") as f:
    f.write(b"TVREPLAY" + struct.pack("<II", 1, 1))
    f.write((struct.pack("<II", 1, 0) + struct.pack("<II", 1, 1 << 8)) * (runs // 2))
    f.write(struct.pack("<II", 1, 0) * (runs % 2))
    f.write(struct.pack("<II", 0, runs))
PY
python3 - "${PROGRAM:-$PWD/build/torvanel}" "$scratch/big.rpl" <<'PY'
import os, resource, subprocess, sys
program, replay = sys.argv[1:]
env = dict(os.environ, SDL_VIDEODRIVER="no-such-driver")
run = subprocess.run([program, "--replay", replay, "--fast"], env=env, cwd=os.path.dirname(replay),
                     stderr=subprocess.PIPE, text=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
size = os.path.getsize(replay)
print(f"replay {size / 2**20:.0f} MiB: peak memory {peak / 2**20:.0f} MiB "
      f"({peak / size:.2f}x the file), status {run.returncode}")
PY
