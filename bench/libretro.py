#!/usr/bin/env python3
"""CPU of Debian's RetroArch running the core at 60 frames per second.

RetroArch paces itself to the core's 60 frames per second with its own frame
limiter (vrr_runloop_enable; nothing here has a display's vertical blank to
wait for). Each measure is the difference of two runs of the same start,
one 600 frames longer than the other, so start-up and shut-down cancel out:
CPU is user and system time of RetroArch's whole process (every thread)
over those 600 frames, 10 seconds.

  bench/libretro.py CORE PADSCRIPT
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import xdriver  # noqa: E402

FRAMES = 600


def run(root, core, content, frames, drivers, env):
    cfg = os.path.join(root, "retroarch.cfg")
    with open(cfg, "w") as f:
        f.write('savefile_directory = "%s"\n' % os.path.join(root, "saves"))
        f.write('config_save_on_exit = "false"\nvrr_runloop_enable = "true"\n')
        f.write('load_dummy_on_core_shutdown = "false"\npause_nonactive = "false"\n')
        # RetroArch 1.20 (Debian 13) needs the core's info file, as installed.
        folder = os.path.dirname(os.path.abspath(core))
        f.write('libretro_info_path = "%s"\ncore_info_cache_enable = "false"\n' % folder)
        for key, value in drivers.items():
            f.write('%s = "%s"\n' % (key, value))
    os.makedirs(os.path.join(root, "saves"), exist_ok=True)
    cmd = ["retroarch", "--config=" + cfg, "-L", core, "--max-frames=%d" % frames]
    if content:
        cmd.append(content)
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=dict(env, HOME=root), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status
    return usage.ru_utime + usage.ru_stime, time.monotonic() - start


def measure(core, content, skip, drivers, env):
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        short, wall0 = run(a, core, content, skip, drivers, env)
        long_, wall1 = run(b, core, content, skip + FRAMES, drivers, env)
    seconds = wall1 - wall0
    return 100 * (long_ - short) / seconds, FRAMES / seconds


def main():
    core, padscript = sys.argv[1], sys.argv[2]
    replays = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "replays")
    with tempfile.TemporaryDirectory() as root:
        content = os.path.join(root, "lost.rpl")
        subprocess.run([padscript, "replay", os.path.join(replays, "lost.pad"), content],
                       check=True)
        headless = {"video_driver": "null", "audio_driver": "null", "input_driver": "null",
                    "menu_driver": "null"}
        print("| RetroArch, 60 fps | state | frames | fps | RetroArch CPU (one core) |")
        print("|---|---|---|---:|---:|")
        rows = [("headless (null drivers)", headless, dict(os.environ))]
        with xdriver.Xserver() as x:
            # GL (Mesa's software GLX) with X11 input, as the RetroArch tests
            # run it: RetroArch 1.20's SDL 2 video crashes on Xvfb.
            gl = {"video_driver": "gl", "input_driver": "x", "audio_driver": "null",
                  "menu_driver": "null", "video_scale": "1", "video_smooth": "false",
                  "video_fullscreen": "false"}
            rows.append(("GL on Xvfb, 320x240 window", gl, x.env()))
            for name, drivers, env in rows:
                for state, content_, skip in (("title", None, 60),
                                              ("play (lost)", content, 200)):
                    cpu, fps = measure(core, content_, skip, drivers, env)
                    print("| %s | %s | %d..%d | %.2f | %.2f %% |"
                          % (name, state, skip, skip + FRAMES - 1, fps, cpu))


if __name__ == "__main__":
    main()
