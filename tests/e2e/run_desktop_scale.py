#!/usr/bin/env python3
"""The standalone Orbivex at the scale a Linux desktop gives it, each way desktops give it.

On one private 3840 x 2160 Xvfb without a window manager, each case sets the desktop's scale as a
desktop would (an environment variable, the Xft.dpi resource, an XSETTINGS daemon, GNOME's
settings), starts the program, checks that the editor opens at its default size times that scale and
that COPY TABLE, clicked where it is drawn at that scale, copies the table; then stops the program
and takes the setting away. The last case changes XSETTINGS while the program runs.

Usage: run_desktop_scale.py STANDALONE --render ORBIVEX_RENDER --xsettings XSETTINGS_OWNER [--out DIR]
"""

import os
import subprocess
import sys

import run_e2e

SCREEN = (3840, 2160)


class Case:
    def __init__(self, name, scale, environment=None, resource=None, xsettings=None, gnome=None, then_xsettings=None):
        self.name = name
        self.scale = scale
        self.environment = environment or {}
        self.resource = resource
        self.xsettings = xsettings or {}
        self.gnome = gnome
        # A change made while the program runs, and the scale it must then take.
        self.then_xsettings = then_xsettings


CASES = (
    Case("no scale given", 1.0),
    Case("Xft.dpi: 192 (KDE Plasma at 200 %)", 2.0, resource="Xft.dpi:\t192\n"),
    Case("Xft.dpi: 144 (150 %)", 1.5, resource="Xft.dpi:\t144\n"),
    Case("XSETTINGS Xft/DPI 196608 alone (Xfce at 200 %)", 2.0, xsettings={"Xft/DPI": 196608}),
    Case("GDK_SCALE=2", 2.0, environment={"GDK_SCALE": "2"}),
    Case("GNOME's scaling-factor 2", 2.0, gnome=2),
    Case(
        "XSETTINGS Gdk/WindowScalingFactor 2, then 1 while running",
        2.0,
        xsettings={"Gdk/WindowScalingFactor": 2},
        then_xsettings=("Gdk/WindowScalingFactor", 1, 1.0),
    ),
)


def scaled(size, scale):
    return tuple(int(round(v * scale)) for v in size)


class ScaleSession(run_e2e.Session):
    xsettings_owner = None

    def __init__(self, standalone, out_dir):
        super().__init__(standalone, out_dir)
        self.owner = None
        self.case = None

    def desktop(self, case):
        """Gives the next program a fresh HOME and the desktop of the case."""
        self.case = case
        self.fresh_home()
        self.env.update(case.environment)
        # GNOME's settings as gsettings reads them, from a key file in the fresh HOME; 0 (GNOME's
        # default, meaning unset) in every case but GNOME's own.
        settings = os.path.join(self.env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write("[org/gnome/desktop/interface]\nscaling-factor=uint32 %d\n" % (case.gnome or 0))
        self.env["GSETTINGS_BACKEND"] = "keyfile"

        if case.resource is not None:
            self.run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", case.resource)

        if case.xsettings:
            self.owner = subprocess.Popen(
                [self.xsettings_owner] + ["%s=%d" % item for item in case.xsettings.items()],
                env=self.env,
                stdin=subprocess.PIPE,
                stdout=subprocess.PIPE,
                text=True,
                preexec_fn=run_e2e.die_with_parent,
            )
            if self.owner.stdout.readline().strip() != "ready":
                raise run_e2e.CheckFailed("the XSETTINGS owner did not start")

    def change_xsettings(self, name, value):
        self.owner.stdin.write("%s=%d\n" % (name, value))
        self.owner.stdin.flush()
        if self.owner.stdout.readline().strip() != "changed":
            raise run_e2e.CheckFailed("the XSETTINGS owner did not change %s" % name)

    def plain_desktop(self):
        self.stop_app()
        if self.owner is not None:
            self.owner.stdin.close()
            self._stop(self.owner)
            self.owner = None
        self.run("xprop", "-root", "-remove", "RESOURCE_MANAGER", check=False)

    def cleanup(self):
        if self.owner is not None:
            self._stop(self.owner)
        super().cleanup()


def scale_case(e2e, case):
    def check():
        session = e2e.s
        session.desktop(case)
        session.start_app()
        expected = scaled(run_e2e.DEFAULT_EDITOR_SIZE, case.scale)
        e2e.window = session.find_window("Orbivex")
        # JUCE 8 rounds a fractional scale's window a pixel up where JUCE 7 rounds it down.
        tolerance = 0 if float(case.scale).is_integer() else 1
        e2e.wait_for_editor(expected, "scale-%g-first" % case.scale, tolerance=tolerance)
        e2e.settled(e2e.editor, "the editor after it opened")
        e2e.wait_for_editor(expected, "scale-%g" % case.scale, tolerance=tolerance)
        e2e.layout = run_e2e.EditorLayout(e2e.render_tool, *run_e2e.DEFAULT_EDITOR_SIZE)
        copy = e2e.layout.copy_button.centre()
        e2e.expect_copy(
            lambda: e2e.click_editor(scaled(copy, case.scale)),
            run_e2e.TIMING_TEXT_120,
            "COPY TABLE at %gx" % case.scale,
        )

        if case.then_xsettings is not None:
            name, value, scale = case.then_xsettings
            session.change_xsettings(name, value)
            e2e.wait_for_editor(scaled(run_e2e.DEFAULT_EDITOR_SIZE, scale), "changed-to-%g" % scale)
            e2e.settled(e2e.editor, "the editor at its new scale")
            e2e.expect_copy(
                lambda: e2e.click_editor(scaled(copy, scale)), run_e2e.TIMING_TEXT_120, "COPY TABLE at %gx" % scale
            )

    return check


def cases(e2e):
    for case in CASES:
        e2e.check("%s: the window at %gx its size" % (case.name, case.scale), scale_case(e2e, case))
        e2e.s.plain_desktop()


def main():
    arguments = list(sys.argv)
    at = arguments.index("--xsettings")
    ScaleSession.xsettings_owner = os.path.abspath(arguments[at + 1])
    del arguments[at : at + 2]
    sys.argv = arguments
    run_e2e.SCREEN = SCREEN
    return run_e2e.run(__doc__.splitlines()[0], "desktop-scale", cases, session_class=ScaleSession)


if __name__ == "__main__":
    sys.exit(main())
