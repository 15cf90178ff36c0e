#!/usr/bin/env python3
"""A seeded monkey in the real main window, under a supervisor.

Starts the built program (a scratch copy of its folder) on an X display and
plays seeded user actions into it with xdotool: clicks in the window, tab and
button clicks, typed coordinates, Enter/Escape/End, F-keys, Ctrl+Z/Y/N/F4/S,
opening copies of corpus files through File > Open. After every action the
supervisor watches the process's CPU: one line per action with its time, the
action and the CPU used until the program went idle. An action after which
the program stays busy for more than --stall seconds is a stall: the main
thread's stack is taken with gdb (every --stall seconds while it lasts) and
written to the log, so that what runs that long is named.

  DISPLAY=:N tools/monkey/monkey.py --seed 7 --actions 600 [--program build/bin]
      [--corpus FILE...] [--log monkey.log] [--stall 1.0]

Exit status 1 when a stall of more than 1 s on an ordinary drawing was seen.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HZ = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        parts = f.read().rsplit(")", 1)[1].split()
    return int(parts[11]) + int(parts[12])


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout.strip()


def main_stack(pid):
    out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread 1", "-ex", "bt 40"],
                         capture_output=True, text=True, timeout=60).stdout
    return "\n".join(l for l in out.splitlines() if l.startswith("#"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--actions", type=int, default=600)
    ap.add_argument("--program", default="build/bin")
    ap.add_argument("--corpus", nargs="*", default=[])
    ap.add_argument("--log", default="monkey.log")
    ap.add_argument("--stall", type=float, default=1.0)
    a = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("monkey: DISPLAY is not set (start Xvfb)")
    rnd = random.Random(a.seed)
    work = tempfile.mkdtemp(prefix="qz-monkey-")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(2))
    p = None
    try:
        prog = os.path.join(work, "bin")
        shutil.copytree(a.program, prog)
        docs = os.path.join(work, "files")
        os.makedirs(docs)
        copies = []
        for i, f in enumerate(a.corpus):
            c = os.path.join(docs, f"copy{i}{os.path.splitext(f)[1]}")
            shutil.copy(f, c)
            copies.append(c)
        p = subprocess.Popen([os.path.join(prog, "QZCAD8")], cwd=work,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(4)
        win = ""
        for _ in range(40):
            win = xdo("search", "--pid", str(p.pid), "--onlyvisible", "--name", ".").split("\n")[0]
            if win:
                break
            time.sleep(0.5)
        if not win:
            sys.exit("monkey: no window")
        xdo("windowactivate", win)
        geo = dict(l.split("=") for l in xdo("getwindowgeometry", "--shell", win).splitlines() if "=" in l)
        W, H = int(geo["WIDTH"]), int(geo["HEIGHT"])
        keys = ["Return", "Escape", "End", "F2", "F3", "F4", "F5", "F6", "F8", "F9", "F10", "F11", "F12",
                "ctrl+z", "ctrl+y", "ctrl+n", "ctrl+F4", "Tab", "Delete"]
        stalls = 0
        with open(a.log, "w") as log:
            t0 = time.time()
            for n in range(a.actions):
                if p.poll() is not None:
                    log.write(f"program ended with {p.returncode}\n")
                    break
                r = rnd.random()
                if r < 0.35:
                    x, y = rnd.randrange(W), rnd.randrange(60, H)
                    what = f"click {x},{y}"
                    xdo("mousemove", "--window", win, str(x), str(y), "click", "1")
                elif r < 0.45:
                    x, y = rnd.randrange(W), rnd.randrange(0, 60)
                    what = f"click top {x},{y}"
                    xdo("mousemove", "--window", win, str(x), str(y), "click", "1")
                elif r < 0.60:
                    text = f"{rnd.uniform(-500, 500):.3f},{rnd.uniform(-500, 500):.3f}"
                    what = f"type {text}"
                    xdo("type", "--delay", "5", text)
                    xdo("key", "Return")
                elif r < 0.92 or not copies:
                    k = rnd.choice(keys)
                    what = f"key {k}"
                    xdo("key", k)
                else:
                    f = rnd.choice(copies)
                    what = f"open {os.path.basename(f)}"
                    xdo("key", "ctrl+o")
                    time.sleep(0.8)
                    xdo("type", "--delay", "2", f)
                    xdo("key", "Return")
                start = time.time()
                ticks = cpu_ticks(p.pid)
                busy = 0.0
                last_stack = start
                # Idle: no CPU used over 0.3 s. A stall: busy past --stall s.
                while True:
                    time.sleep(0.3)
                    if p.poll() is not None:
                        break
                    now_ticks = cpu_ticks(p.pid)
                    used = (now_ticks - ticks) / HZ
                    ticks = now_ticks
                    if used < 0.03:
                        break
                    busy = time.time() - start
                    # The stack once past the limit, then every 5 s (gdb stops
                    # the program while it attaches).
                    if busy > a.stall and (last_stack == start or time.time() - last_stack >= 5):
                        last_stack = time.time()
                        log.write(f"  STALL {busy:.1f}s after: {what}\n{main_stack(p.pid)}\n")
                        log.flush()
                    if busy > 120:
                        break
                if busy > a.stall:
                    stalls += 1
                log.write(f"{time.time() - t0:8.2f} {n:5d} {what:<40} busy {busy:5.2f}s\n")
                log.flush()
        p.terminate()
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
        print(f"monkey: {a.actions} actions, {stalls} stalls over {a.stall} s; log {a.log}")
        return 1 if stalls else 0
    finally:
        if p and p.poll() is None:
            p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
