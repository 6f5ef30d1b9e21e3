#!/usr/bin/env python3
"""The standalone Orbivex with its window made huge from outside, as a window manager or xdotool can.

Each size in turn: the program must live, and its window come back inside the screen, as large as
the screen and the editor's maximum allow, showing the editor at the window's size. Then the
program is killed outright: the shared-memory images of its windows must go with it, not stay held
by the system until it restarts.

Usage: run_huge_window.py STANDALONE --render ORBIVEX_RENDER [--out DIR]
"""

import os
import signal
import subprocess
import sys
import time

import run_e2e
from run_e2e import CheckFailed, locate_editor

# Both beyond the 23,170 px square whose 4-byte pixels no longer fit in an int's byte count.
SIDES = (24000, 40000)

# The editor's own limits, written out here rather than taken from the program.
EDITOR_MAXIMUM = (1600, 1250)

SETTLE_TIMEOUT = 30.0


def shared_memory():
    """The system's shared-memory segments, as {shmid: (creator's pid, bytes, attachments)}."""
    with open("/proc/sysvipc/shm") as table:
        names = table.readline().split()
        rows = [dict(zip(names, line.split())) for line in table if line.strip()]
    return {int(row["shmid"]): (int(row["cpid"]), int(row["size"]), int(row["nattch"])) for row in rows}


class HugeWindowSession(run_e2e.Session):
    """Knows the shared memory each program it starts makes, and removes what a killed one leaves,
    so that a failing run does not leave it held either."""

    def __init__(self, standalone, out_dir):
        super().__init__(standalone, out_dir)
        self.segments_before = set()
        self.started_pids = []

    def start_app(self):
        self.segments_before = set(shared_memory())
        super().start_app()
        self.started_pids.append(self.app.pid)

    def segments_of_app(self, pid):
        return {
            shmid: row for shmid, row in shared_memory().items() if row[0] == pid and shmid not in self.segments_before
        }

    def cleanup(self):
        super().cleanup()
        for pid in self.started_pids:
            for shmid, (_, _, attached) in self.segments_of_app(pid).items():
                if attached == 0:
                    subprocess.run(["ipcrm", "-m", str(shmid)], check=False, stderr=subprocess.DEVNULL)


def describe_exit(code):
    if code is not None and code < 0:
        return "killed by %s" % signal.Signals(-code).name
    return "exit code %s" % code


def window_problem(e2e, frame, name):
    """What is still wrong with the window, or None once it is as large as the screen and the
    editor's limits allow, inside the screen, and drawn at that size."""
    s = e2e.s
    x, y, w, h = geometry = s.geometry(e2e.window)
    screen_w, screen_h = run_e2e.SCREEN
    if x < 0 or y < 0 or x + w > screen_w or y + h > screen_h:
        return "the window (%d, %d, %d x %d) is not inside the %d x %d screen" % (geometry + (screen_w, screen_h))

    largest = (min(EDITOR_MAXIMUM[0] + frame[0], screen_w), min(EDITOR_MAXIMUM[1] + frame[1], screen_h))
    if (w, h) != largest:
        return "the window is %d x %d, not the %d x %d the screen and the editor's limits allow" % ((w, h) + largest)

    try:
        editor = locate_editor(s.screenshot(name), geometry)
    except CheckFailed as failure:
        return str(failure)
    expected = (w - frame[0], h - frame[1])
    if (editor.w, editor.h) != expected:
        return "the %d x %d window shows a %d x %d editor, not yet %d x %d" % ((w, h, editor.w, editor.h) + expected)
    return None


def wait_for_window(e2e, frame, what, name):
    s = e2e.s
    deadline = time.monotonic() + SETTLE_TIMEOUT
    while True:
        if not s.app_running():
            raise CheckFailed("the program ended (%s) %s" % (describe_exit(s.app.returncode), what))
        try:
            problem = window_problem(e2e, frame, name)
        except CheckFailed as failure:
            # Its window gone: the program may be dying; the next round says so.
            problem = str(failure)
        if problem is None:
            return
        if time.monotonic() > deadline:
            raise CheckFailed("%.0f s %s: %s" % (SETTLE_TIMEOUT, what, problem))
        time.sleep(0.2)


def made_huge(e2e, side, start, frame):
    def check():
        s = e2e.s
        s.run("xdotool", "windowsize", e2e.window, str(side), str(side))
        wait_for_window(e2e, frame, "after its window was made %d px square" % side, "after-%d" % side)

        # Back to where it started, so that the next size must bring it to its largest again.
        s.run("xdotool", "windowsize", e2e.window, str(start[2]), str(start[3]))
        e2e.wait_for_editor(run_e2e.DEFAULT_EDITOR_SIZE, "back-from-%d" % side)

    return check


def killed(e2e):
    s = e2e.s
    pid = s.app.pid
    held = s.segments_of_app(pid)
    if not held:
        raise CheckFailed("the program holds no shared-memory window image, so there is nothing to see go")

    os.kill(pid, signal.SIGKILL)
    s.app.wait(timeout=10)
    # The X server lets go of its side when it sees the program's connection close.
    deadline = time.monotonic() + 10
    left = s.segments_of_app(pid)
    while left and time.monotonic() < deadline:
        time.sleep(0.1)
        left = s.segments_of_app(pid)
    if left:
        sizes = ", ".join("%d bytes" % size for _, size, _ in left.values())
        raise CheckFailed("the killed program left shared memory held by the system: %s" % sizes)


def huge_window_session(e2e):
    s = e2e.s
    s.start_app()
    e2e.check("window opens at the default size", lambda: e2e.attach(run_e2e.DEFAULT_EDITOR_SIZE, "start"))
    if e2e.results[-1][1] != "PASS":
        return

    start = s.geometry(e2e.window)
    frame = (start[2] - e2e.editor.w, start[3] - e2e.editor.h)
    for side in SIDES:
        e2e.check(
            "made %d px square, the program lives and its window comes back within its limits" % side,
            made_huge(e2e, side, start, frame),
        )
        if not s.app_running():
            return
    e2e.check("killed outright, the program leaves no shared memory held", lambda: killed(e2e))


if __name__ == "__main__":
    sys.exit(run_e2e.run(__doc__.splitlines()[0], "huge-window", huge_window_session, session_class=HugeWindowSession))
