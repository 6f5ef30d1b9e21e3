#!/usr/bin/env python3
"""Orbivex's standalone beside the bare plug-in's: memory, idle CPU and the time from start to window.

    side_by_side.py [--cpus 0,1] <Orbivex> <OrbivexBare> [runs]

Each run starts each program once, in turn (the order swapped every run), on an X server of its own
(Xvfb) and in an empty HOME: the time from the start to the first window mapped on the screen, then,
after it has sat idle for a few seconds, its resident memory (anonymous and file pages, as
/proc/<pid>/status counts them) and where it lies (/proc/<pid>/smaps: the program's own code and
other pages of its file, the heap), then the CPU time its threads and its X server take while it
sits idle for a fixed window. Prints each figure's median, and the ratio of the medians. With
--cpus, the programs and their X servers run on those cores only.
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
IDLE_CPU_SECONDS = float(os.environ.get("SIDE_BY_SIDE_IDLE_CPU_SECONDS", "10"))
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


def resident_parts_kib(pid, program):
    """Resident KiB of the program's own code, of its file as a whole, and of its heap (the break
    and the anonymous mappings malloc makes for large blocks), from its smaps."""
    own = os.path.realpath(program)
    code = file_pages = heap = 0
    name, executable = None, False

    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if not fields:
                continue
            if not fields[0].endswith(":") and "-" in fields[0]:
                # A mapping's header: range, permissions, offset, device, inode[, path].
                name = fields[5] if len(fields) > 5 else ""
                executable = "x" in fields[1]
            elif fields[0] == "Rss:":
                kib = int(fields[1])
                if name == own:
                    file_pages += kib
                    if executable:
                        code += kib
                elif name in ("", "[heap]"):
                    heap += kib

    return code, file_pages, heap


def cpu_ns(pid):
    """Nanoseconds on a CPU, summed over every thread of the process (the scheduler's own count,
    finer than the clock ticks of /proc/<pid>/stat)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            continue
    return total


def measure(program):
    """(ms from start to window, MiB resident once idle, MiB of code, own file and heap, % of a core
    idle, % of a core its X server took meanwhile) of one start of the program."""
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
        parts = [kib / 1024.0 for kib in resident_parts_kib(process.pid, program)]

        begun, ours, servers = time.monotonic(), cpu_ns(process.pid), cpu_ns(server.pid)
        time.sleep(IDLE_CPU_SECONDS)
        elapsed_ns = (time.monotonic() - begun) * 1e9
        idle_cpu = (cpu_ns(process.pid) - ours) / elapsed_ns * 100.0
        server_cpu = (cpu_ns(server.pid) - servers) / elapsed_ns * 100.0
        process.send_signal(signal.SIGTERM)

        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

        return [window_ms, memory, *parts, idle_cpu, server_cpu]
    finally:
        windows.close()
        server.terminate()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


FIGURES = [
    # (what, unit, decimals, goal for the ratio or None)
    ("start to window on screen", "ms", 1, 2.0),
    ("memory (anonymous + file), idle", "MiB", 1, 1.5),
    ("  the program's code", "MiB", 2, None),
    ("  all of the program's file", "MiB", 2, None),
    ("  the heap", "MiB", 2, None),
    ("CPU, idle", "% of a core", 3, 1.1),
    ("  its X server meanwhile", "% of a core", 3, None),
]


def main(argv):
    arguments = argv[1:]
    if len(arguments) >= 2 and arguments[0] == "--cpus":
        os.sched_setaffinity(0, {int(cpu) for cpu in arguments[1].split(",")})
        arguments = arguments[2:]

    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2

    programs = {"Orbivex": arguments[0], "bare plug-in": arguments[1]}
    runs = int(arguments[2]) if len(arguments) > 2 else 9
    results = {name: [[] for _ in FIGURES] for name in programs}

    for run in range(runs):
        order = list(programs) if run % 2 == 0 else list(reversed(programs))
        for name in order:
            figures = measure(programs[name])
            for index, value in enumerate(figures):
                results[name][index].append(value)
            window_ms, memory, code, own, heap, idle_cpu, server_cpu = figures
            print(
                f"run {run + 1}: {name:12} window after {window_ms:7.1f} ms, {memory:6.1f} MiB resident "
                f"(code {code:5.2f}, file {own:5.2f}, heap {heap:5.2f}), idle {idle_cpu:6.3f} % CPU "
                f"(X server {server_cpu:6.3f} %)",
                flush=True,
            )

    ours, bare = results["Orbivex"], results["bare plug-in"]
    cpus = sorted(os.sched_getaffinity(0))

    print(
        f"\nMedians of {runs} interleaved runs each, on CPUs {','.join(map(str, cpus))}; "
        f"idle CPU over {IDLE_CPU_SECONDS:g} s; load average {os.getloadavg()[0]:.1f}"
    )
    for index, (what, unit, decimals, goal) in enumerate(FIGURES):
        a, b = statistics.median(ours[index]), statistics.median(bare[index])
        ratio = a / b if b > 0 else float("inf")
        line = f"  {what:34} {a:8.{decimals}f} vs {b:8.{decimals}f} {unit}: {ratio:5.2f}x"
        if goal is not None:
            line += f"  (goal <= {goal}x)  {'met' if ratio <= goal else 'NOT MET'}"
        print(line)

    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
