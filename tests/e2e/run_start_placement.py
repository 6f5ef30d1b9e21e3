#!/usr/bin/env python3
"""The standalone Orbivex started twenty times in a row under a window manager, each start from a
fresh HOME: every time its window must open at the editor's default size, centred on the work area.

The window manager (openbox) publishes the work area and places and frames the window as the program
maps it, so each start races the program's own placing against the manager's; once placed, the
window must be at its size and place, and stay there while the program settles.

Usage: run_start_placement.py STANDALONE --render ORBIVEX_RENDER [--out DIR]
"""

import os
import subprocess
import sys
import time

import run_e2e
from run_e2e import CheckFailed

STARTS = 20
# The window's centre may sit off the work area's by the manager's frame around it.
CENTRE_SLACK = 40


class PlacementSession(run_e2e.Session):
    def __init__(self, standalone, out_dir):
        super().__init__(standalone, out_dir)
        self.window_manager = None

    def start_window_manager(self):
        log = open(os.path.join(self.out_dir, "openbox.log"), "ab")
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env, stdout=log, stderr=log, preexec_fn=run_e2e.die_with_parent
        )
        log.close()
        deadline = time.monotonic() + 20
        while b"_NET_WORKAREA(CARDINAL)" not in self.run("xprop", "-root", "_NET_WORKAREA", check=False).stdout:
            if self.window_manager.poll() is not None or time.monotonic() > deadline:
                raise CheckFailed("openbox did not publish a work area; see openbox.log")
            time.sleep(0.1)

    def work_area(self):
        values = self.run("xprop", "-root", "_NET_WORKAREA").stdout.decode().split("=")[1].split(",")
        return tuple(int(v) for v in values[:4])

    def cleanup(self):
        self._stop(self.window_manager)
        super().cleanup()


def start(e2e, number):
    def check():
        session = e2e.s
        session.fresh_home()
        session.start_app()
        e2e.attach(run_e2e.DEFAULT_EDITOR_SIZE, "start-%02d" % number)

        ax, ay, aw, ah = session.work_area()
        x, y, w, h = session.geometry(e2e.window)
        off = (x + w // 2 - (ax + aw // 2), y + h // 2 - (ay + ah // 2))
        print(
            "start %d: window at (%d, %d) %d x %d, %+d, %+d from the work area's centre" % ((number, x, y, w, h) + off)
        )
        if max(abs(off[0]), abs(off[1])) > CENTRE_SLACK:
            raise CheckFailed(
                "the window at (%d, %d), %d x %d, is not centred on the work area %r" % (x, y, w, h, (ax, ay, aw, ah))
            )
        session.stop_app()

    return check


def cases(e2e):
    e2e.s.start_window_manager()
    for number in range(1, STARTS + 1):
        e2e.check("start %d opens at the default size, centred" % number, start(e2e, number))


if __name__ == "__main__":
    sys.exit(run_e2e.run(__doc__.splitlines()[0], "start-placement", cases, session_class=PlacementSession))
