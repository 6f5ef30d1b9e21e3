#!/usr/bin/env python3
"""The standalone Orbivex on screens smaller than its window, one private Xvfb of each size.

On each, the window must lie inside the screen, title bar and all, and a click on its close button
(drawn at the right end of the title bar) must end the program.

Usage: run_small_screen.py STANDALONE --render ORBIVEX_RENDER [--out DIR]
"""

import os
import sys

import run_e2e

# Width and height of each screen; the window's minimum is larger than every one of them in at
# least one direction.
SCREENS = ((800, 600), (1024, 600), (640, 480), (1024, 768))

# Where the close button sits, from the window's top-right corner: the framework draws the title
# bar's buttons at its right end, a title bar's height wide each.
CLOSE_FROM_RIGHT = 12
CLOSE_FROM_TOP = 12


def screen_case(e2e, width, height):
    def check():
        session = e2e.s
        window = session.find_window("Orbivex")

        # The program fits its window to the screen once the framework has placed it.
        def inside():
            x, y, w, h = session.geometry(window)
            return (x, y, w, h) if x >= 0 and y >= 0 and x + w <= width and y + h <= height else None

        # Placed, painted and still: the same window and pixels twice, more than a refresh tick apart.
        placed = e2e.wait_for(inside, "the window is not inside the %d x %d screen" % (width, height))
        e2e.drawn(run_e2e.Rect(*placed), "the window")
        e2e.settled(run_e2e.Rect(*placed), "the window")
        x, y, w, h = e2e.wait_for(inside, "the window left the %d x %d screen" % (width, height))
        if (x, y, w, h) != placed:
            e2e.settled(run_e2e.Rect(x, y, w, h), "the window")
        session.screenshot("screen-%dx%d" % (width, height))

        # An unanswered click is made again; once the window has gone, a click lands on the bare
        # screen. A sanitizer build checks its whole heap for leaks on the way out.
        close = (x + w - CLOSE_FROM_RIGHT, y + CLOSE_FROM_TOP)
        clicks = 3
        e2e.answered(
            lambda: session.click(*close),
            lambda: not session.app_running(),
            "%d clicks on the close button at (%d, %d) did not end the program" % ((clicks,) + close),
            attempts=clicks,
            timeout=10.0,
        )

    return check


def main():
    # run() takes its output folder from --out; each screen gets a folder of its own below it.
    arguments = list(sys.argv)
    out_at = arguments.index("--out") + 1 if "--out" in arguments else None
    base_out = arguments[out_at] if out_at else os.path.join(os.getcwd(), "small-screen")
    if out_at is None:
        arguments += ["--out", base_out]
        out_at = len(arguments) - 1

    exit_code = 0
    for width, height in SCREENS:
        run_e2e.SCREEN = (width, height)
        arguments[out_at] = os.path.join(base_out, "%dx%d" % (width, height))
        sys.argv = list(arguments)

        def cases(e2e, width=width, height=height):
            e2e.s.start_app()
            e2e.check(
                "on a %d x %d screen the window fits and closes" % (width, height), screen_case(e2e, width, height)
            )

        exit_code |= run_e2e.run(__doc__.splitlines()[0], "small-screen", cases)
    return exit_code


if __name__ == "__main__":
    sys.exit(main())
