#!/usr/bin/env python3
"""Orbivex's standalone beside the bare plug-in's: memory and the time from start to window.

    side_by_side.py <Orbivex> <OrbivexBare> [runs]

Each run starts each program once, in turn (the order swapped every run), on an X server of its own
(Xvfb) and in an empty HOME: the time from the start to the first window mapped on the screen, then,
after it has sat idle for a few seconds, its resident memory (anonymous and file pages, as
/proc/<pid>/status counts them). Prints each figure's median, and the ratio of the medians.
"""

import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

IDLE_SECONDS = 5.0
WINDOW_TIMEOUT = 20.0


class XWindows:
    """The viewable top-level windows of a display, through Xlib itself (no toolkit needed)."""

    def __init__(self, display_name):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [
            ctypes.c_void_p,
            ctypes.c_ulong,
            ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
            ctypes.POINTER(ctypes.c_uint),
        ]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window can go between listing and asking about it; Xlib's default handler would end us.
        self.ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)
        self.x.XSetErrorHandler(self.ignore_errors)
        self.display = self.x.XOpenDisplay(display_name.encode())

        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")

        self.root = self.x.XDefaultRootWindow(self.display)

    def any_viewable(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()

        if not self.x.XQueryTree(
            self.display,
            self.root,
            ctypes.byref(root),
            ctypes.byref(parent),
            ctypes.byref(children),
            ctypes.byref(count),
        ):
            return False

        try:
            # XWindowAttributes is 136 bytes on x86-64; map_state (an int) sits at byte 92.
            attributes = ctypes.create_string_buffer(256)
            for i in range(count.value):
                if self.x.XGetWindowAttributes(self.display, children[i], attributes):
                    if int.from_bytes(attributes.raw[92:96], "little") == 2:  # IsViewable
                        return True
            return False
        finally:
            if children:
                self.x.XFree(children)

    def close(self):
        self.x.XCloseDisplay(self.display)


def start_xvfb():
    for number in range(140, 240):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(
            ["Xvfb", f":{number}", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        for _ in range(200):
            time.sleep(0.025)
            if server.poll() is not None:
                break
            try:
                return server, XWindows(f":{number}"), f":{number}"
            except RuntimeError:
                continue
        server.kill()
        server.wait()
    raise RuntimeError("no free X display for Xvfb")


def resident_kib(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value.split()
    return int(fields["RssAnon"][0]) + int(fields["RssFile"][0])


def measure(program):
    """(ms from start to window, MiB resident once idle) of one start of the program."""
    server, windows, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="side-by-side-home-")
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "DISPLAY": display, "LANG": "C.UTF-8"}

    try:
        started = time.monotonic()
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        while not windows.any_viewable():
            if process.poll() is not None or time.monotonic() - started > WINDOW_TIMEOUT:
                raise RuntimeError(f"{program} showed no window")
            time.sleep(0.0005)

        window_ms = (time.monotonic() - started) * 1000.0
        time.sleep(IDLE_SECONDS)
        memory = resident_kib(process.pid) / 1024.0
        process.send_signal(signal.SIGTERM)

        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

        return window_ms, memory
    finally:
        windows.close()
        server.terminate()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2

    programs = {"Orbivex": argv[1], "bare plug-in": argv[2]}
    runs = int(argv[3]) if len(argv) > 3 else 9
    results = {name: ([], []) for name in programs}

    for run in range(runs):
        order = list(programs) if run % 2 == 0 else list(reversed(programs))
        for name in order:
            window_ms, memory = measure(programs[name])
            results[name][0].append(window_ms)
            results[name][1].append(memory)
            print(f"run {run + 1}: {name:12} window after {window_ms:7.1f} ms, {memory:6.1f} MiB resident", flush=True)

    ours, bare = results["Orbivex"], results["bare plug-in"]
    rows = [("start to window on screen", "ms", 0, 2.0), ("memory (anonymous + file), idle", "MiB", 1, 1.5)]

    print(f"\nMedians of {runs} interleaved runs each")
    for what, unit, index, goal in rows:
        a, b = statistics.median(ours[index]), statistics.median(bare[index])
        verdict = "met" if a / b <= goal else "NOT MET"
        print(f"  {what:34} {a:7.1f} {unit} vs {b:7.1f} {unit}: {a / b:5.2f}x  (goal <= {goal}x)  {verdict}")

    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
