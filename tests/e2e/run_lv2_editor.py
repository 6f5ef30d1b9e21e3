#!/usr/bin/env python3
"""The LV2 bundle's editor in a real LV2 host: jalv on a private dummy JACK server, under Xvfb.

A JACK timebase master of ours plays the transport at 140 BPM, then stops it. jalv sends the
plug-in a position only when the transport changes (it starts, stops, jumps or changes tempo), so
nearly every block comes without one, while it plays and after it stops: the table copied at either
moment must be at the host's 140 BPM. Screenshots of both moments land in the output folder.

Usage: run_lv2_editor.py BUNDLE --render ORBIVEX_RENDER [--out DIR]

Beyond run_e2e.py's tools, only Debian's jalv and jackd2.
"""

import os
import re
import secrets
import subprocess
import sys
import time

import run_e2e
from run_e2e import CheckFailed, EditorLayout, Rect

URI = "urn:zarnith:orbivex"
HOST_TEMPO = "140"

# Worked out by hand: a 4/4 bar at 140 BPM lasts 240000 / 140 ms.
FIRST_ROW_140 = "1/1 (1 Bar)\t1714.29 ms / 0.58 Hz\t2571.43 ms / 0.39 Hz\t1142.86 ms / 0.88 Hz\t1.7143 s"


class JalvSession(run_e2e.Session):
    """The session's X server, plus a JACK server of its own and jalv on it instead of the standalone."""

    def __init__(self, bundle, out_dir):
        super().__init__(bundle, out_dir)
        self.bundle = bundle
        self.jack_name = "orbivex-%d-%s" % (os.getpid(), secrets.token_hex(3))
        self.jackd = None
        self.transport = None

    def _client_environment(self, authority):
        env = super()._client_environment(authority)
        env.update(JACK_DEFAULT_SERVER=self.jack_name, LV2_PATH=os.path.dirname(self.bundle), JACK_NO_AUDIO_RESERVATION="1")
        return env

    def _spawn(self, args, log_name, **kwargs):
        log = open(os.path.join(self.out_dir, log_name), "ab")
        process = subprocess.Popen(
            args, env=self.env, stdout=log, stderr=log, preexec_fn=run_e2e.die_with_parent, **kwargs
        )
        log.close()
        return process

    def start_app(self):
        self.start_jack()

        # jack_transport reads its commands from standard input, which stays open for later ones.
        self.transport = self._spawn(["jack_transport"], "transport.log", stdin=subprocess.PIPE)
        self.transport_command("master", "tempo " + HOST_TEMPO, "play")

        self.start_jalv()

    def start_jack(self):
        self.jackd = self._spawn(["jackd", "--no-realtime", "-n", self.jack_name, "-d", "dummy", "-r", "48000", "-p", "512"], "jackd.log")
        if self.run("jack_wait", "-w", "-t", "20", timeout=30, check=False).returncode != 0:
            raise CheckFailed("the dummy JACK server did not start; see jackd.log")

    def start_jalv(self, *options, log_name="jalv.log"):
        """jalv.gtk3 with the plug-in's editor; its output (with -d, the messages between the
        plug-in and its editor) goes to log_name in the output folder."""
        # Line-buffered, so what it prints can be read while it runs.
        self.app = self._spawn(["stdbuf", "-oL", "jalv.gtk3", *options, URI], log_name)
        print("started jalv.gtk3 %s(pid %d) on JACK server %s" % ("".join(o + " " for o in options), self.app.pid, self.jack_name))

    def transport_command(self, *commands):
        for command in commands:
            self.transport.stdin.write((command + "\n").encode())
        self.transport.stdin.flush()

    def cleanup(self):
        self.stop_app()
        if self.transport is not None and self.transport.poll() is None:
            self.transport.stdin.close()
        self._stop(self.transport)
        self._stop(self.jackd)
        super().cleanup()

    def editor_rect(self, window):
        """jalv embeds the plug-in's own X window; the innermost child of jalv's window is the editor."""
        tree = self.run("xwininfo", "-tree", "-id", window).stdout.decode()
        pattern = r"^(\s+)0x[0-9a-f]+ .*?(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)$"
        children = re.findall(pattern, tree, re.MULTILINE)
        if not children:
            raise CheckFailed("jalv's window has no embedded editor yet")
        indent, w, h, x, y = max(children, key=lambda child: len(child[0]))
        return Rect(int(x), int(y), int(w), int(h))


def lv2_session(e2e):
    s = e2e.s
    s.start_app()

    def attach():
        e2e.window = s.find_window("Orbivex", timeout=30)
        deadline = time.monotonic() + 20
        while True:
            try:
                e2e.editor = s.editor_rect(e2e.window)
                if e2e.editor.w > 100 and e2e.editor.h > 100:
                    break
            except CheckFailed:
                if time.monotonic() > deadline:
                    raise
            if time.monotonic() > deadline:
                raise CheckFailed("the editor is only %r" % e2e.editor)
            time.sleep(0.3)
        time.sleep(1.5)  # first paint and the first refresh ticks
        print("jalv window %s, editor at %r" % (e2e.window, e2e.editor))
        e2e.layout = EditorLayout(e2e.render_tool, e2e.editor.w, e2e.editor.h)
        s.screenshot("playing")

    def expect_host_tempo(what):
        def check():
            text = e2e.copied(e2e.copy_table, "Copy Table")
            lines = text.splitlines()
            if len(lines) < 5 or lines[1] != "BPM: %s.00" % HOST_TEMPO or lines[4] != FIRST_ROW_140:
                raise CheckFailed("%s, the table copied was:\n%s" % (what, text))
        return check

    e2e.check("the editor opens in jalv", attach)
    if e2e.results[-1][1] != "PASS":
        return
    e2e.check("the table follows the host's tempo", expect_host_tempo("while the transport plays"))

    # Stopped, jalv sends one last position and then none; a few hundred blocks go by without one.
    # A plug-in that forgot the tempo on such a block shows its manual 120 BPM in both checks.
    s.transport_command("stop")
    time.sleep(2.0)
    e2e.check("the last tempo stays once blocks come without a position", expect_host_tempo("after the transport stopped"))
    s.screenshot("stopped")


if __name__ == "__main__":
    sys.exit(run_e2e.run(__doc__.splitlines()[0], "lv2-editor", lv2_session, session_class=JalvSession, program="bundle"))
