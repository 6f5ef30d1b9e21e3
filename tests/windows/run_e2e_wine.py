#!/usr/bin/env python3
"""The end-to-end test of tests/e2e/run_e2e.py on the Windows program under Wine.

run_e2e_wine.py <Orbivex.exe> --render <orbivex-render.exe> --session <wine-session state> [--out DIR]

The same user session, through X: COPY TABLE at 120 BPM, the view switch, cells, a typed tempo, a
resize remembered in %APPDATA%\\Zarnith\\Orbivex.settings across a restart, the About window; then the
program started on settings of its own whose saved state has a byte count its text cannot hold. It runs on
the X server and in the Wine prefix of the ctest run's Wine session (wine-session.sh), whose
clipboard and windows Wine keeps on that server; each run starts with no settings of the program's.
"""

import argparse
import glob
import os
import shutil
import stat
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import run_e2e  # noqa: E402
import run_settings_guard  # noqa: E402

SESSION_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine-session.sh")

# The standalone's own settings on Windows: %APPDATA%\Orbivex\Orbivex.settings; the editor's are in
# %APPDATA%\Zarnith.
WINDOWS_FRAMEWORK_FOLDER = "Orbivex"
run_e2e.EDITOR_SETTINGS = os.path.join("Zarnith", "Orbivex.settings")


def windows_session(e2e):
    run_e2e.user_session(e2e)
    # A saved state whose byte count its text cannot hold aborted the program at every start.
    run_settings_guard.FRAMEWORK_FOLDER = WINDOWS_FRAMEWORK_FOLDER
    for index, (what, count) in enumerate(run_settings_guard.WRONG_COUNTS[:2]):
        data = run_settings_guard.settings_with_state_count(count)
        # Wine's program takes no interrupt from here; the session stops it.
        case = run_settings_guard.damaged_case(e2e, data, 100 + index, finish=lambda _: None)
        e2e.check("saved state's byte count %s: moved aside" % what, case)


def session_class(state):
    with open(state) as f:
        display, _pid, prefix = f.read().split()

    # Windows keeps a user's settings under %APPDATA%, in the prefix's user folder.
    roaming = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming"))
    roaming = [path for path in roaming if not path.split(os.sep)[-4] == "Public"]
    if not roaming:
        raise SystemExit("no AppData\\Roaming in the Wine prefix %s" % prefix)

    class WineSession(run_e2e.Session):
        def __init__(self, standalone, out_dir):
            super().__init__(standalone, out_dir)
            self.home = roaming[0]

        def start_x(self):
            self.display = ":" + display
            self.env = self._client_environment(None)
            self.fresh_home()
            print("X server %s and Wine prefix %s of the Wine session" % (self.display, prefix))

        def _client_environment(self, _authority):
            env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
            env["DISPLAY"] = self.display
            return env

        def fresh_home(self):
            # The editor's settings and the standalone's own, as a first start finds them.
            for folder in ("Zarnith", WINDOWS_FRAMEWORK_FOLDER):
                shutil.rmtree(os.path.join(self.home, folder), ignore_errors=True)

        def start_app(self):
            self.app_log = open(os.path.join(self.out_dir, "standalone.log"), "ab")
            self.app = subprocess.Popen(
                ["bash", SESSION_SCRIPT, "run", state, self.standalone],
                env=self.env,
                stdout=self.app_log,
                stderr=self.app_log,
                preexec_fn=run_e2e.die_with_parent,
            )
            print("started %s under Wine (pid %d)" % (self.standalone, self.app.pid))

    return WineSession


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("standalone")
    parser.add_argument("--render", required=True)
    parser.add_argument("--session", required=True)
    parser.add_argument("--out", required=True)
    args, _ = parser.parse_known_args()

    # The layout tool is a Windows program as well: a launcher runs it in the same session.
    os.makedirs(args.out, exist_ok=True)
    launcher = os.path.join(os.path.dirname(os.path.abspath(args.out)), "orbivex-render-under-wine")
    with open(launcher, "w") as f:
        f.write(
            '#!/bin/sh\nexec bash "%s" run "%s" "%s" "$@" 2>/dev/null\n' % (SESSION_SCRIPT, args.session, args.render)
        )
    os.chmod(launcher, os.stat(launcher).st_mode | stat.S_IXUSR)

    sys.argv = [sys.argv[0], args.standalone, "--render", launcher, "--out", args.out]
    return run_e2e.run(__doc__.splitlines()[0], "e2e", windows_session, session_class(args.session))


if __name__ == "__main__":
    sys.exit(main())
