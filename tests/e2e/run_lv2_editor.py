#!/usr/bin/env python3
"""The LV2 bundle's editor in a real LV2 host: jalv on a private dummy JACK server, under Xvfb with a window manager.

A JACK timebase master of ours plays the transport at 140 BPM, then stops it. jalv sends the
plug-in a position only when the transport changes (it starts, stops, jumps or changes tempo), so
nearly every block comes without one, while it plays and after it stops: the table copied at either
moment must be at the host's 140 BPM. Then, as a user would under a window manager (openbox, which
takes the keyboard focus to jalv's window on every click): a setting ticked in the editor tells
the host the state changed (jalv's -d dump), a tempo typed into MANUAL BPM gives that tempo's
table, and jalv's window resized by xdotool, smaller, larger, past the editor's maximum and to
24,000 and 40,000 px square, leaves the editor within its own limits and jalv alive; closed, jalv
leaves no shared memory behind. Screenshots land in the output folder.

Usage: run_lv2_editor.py BUNDLE --render ORBIVEX_RENDER [--out DIR]

Beyond run_e2e.py's tools, only Debian's jalv, jackd2 and openbox.
"""

import os
import re
import secrets
import subprocess
import sys
import time

import run_e2e
from run_e2e import TIMING_TEXT_98_5, TYPED_TEMPO, CheckFailed, EditorLayout, Rect

URI = "urn:zarnith:orbivex"
HOST_TEMPO = "140"

# The editor's own limits (editor/EditorLayout.h).
MINIMUM_EDITOR = (1040, 620)
MAXIMUM_EDITOR = (1600, 1250)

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
        self.window_manager = None

    def _client_environment(self, authority):
        env = super()._client_environment(authority)
        env.update(
            JACK_DEFAULT_SERVER=self.jack_name, LV2_PATH=os.path.dirname(self.bundle), JACK_NO_AUDIO_RESERVATION="1"
        )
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
        self.jackd = self._spawn(
            ["jackd", "--no-realtime", "-n", self.jack_name, "-d", "dummy", "-r", "48000", "-p", "512"], "jackd.log"
        )
        if self.run("jack_wait", "-w", "-t", "20", timeout=30, check=False).returncode != 0:
            raise CheckFailed("the dummy JACK server did not start; see jackd.log")

    def start_jalv(self, *options, log_name="jalv.log"):
        """jalv.gtk3 with the plug-in's editor; its output (with -d, the messages between the
        plug-in and its editor) goes to log_name in the output folder."""
        # Line-buffered, so what it prints can be read while it runs.
        self.watch_log(os.path.join(self.out_dir, log_name))
        self.app = self._spawn(["stdbuf", "-oL", "jalv.gtk3", *options, URI], log_name)
        print(
            "started jalv.gtk3 %s(pid %d) on JACK server %s"
            % ("".join(o + " " for o in options), self.app.pid, self.jack_name)
        )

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
        self._stop(self.window_manager)
        super().cleanup()

    def start_window_manager(self):
        """openbox on the session's X server, ready once it names itself on the root window."""
        # On a loaded machine openbox has been seen to find no display just after the server first
        # answered; it is started again then, a few times at most.
        for _attempt in range(3):
            self.window_manager = self._spawn(["openbox", "--sm-disable"], "openbox.log")
            deadline = time.monotonic() + 20
            while b"window id" not in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout:
                if self.window_manager.poll() is not None:
                    break
                if time.monotonic() > deadline:
                    raise CheckFailed("openbox did not start within 20 s; see openbox.log")
                time.sleep(0.1)
            else:
                return
            answered = self.run("xdpyinfo", check=False).returncode == 0
            print(
                "openbox ended at once (the X server %s); starting it again"
                % ("answers" if answered else "does not answer")
            )
            time.sleep(0.5)
        raise CheckFailed("openbox did not start; see openbox.log")

    def shared_memory_of(self, pid):
        """The System V shared memory segments a process created (ipcs: shmid, owner, cpid, lpid)."""
        table = self.run("ipcs", "-m", "-p").stdout.decode()
        return [row.split()[0] for row in table.splitlines() if len(row.split()) == 4 and row.split()[2] == str(pid)]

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
    s.start_window_manager()
    s.start_jack()

    # jack_transport reads its commands from standard input, which stays open for later ones.
    s.transport = s._spawn(["jack_transport"], "transport.log", stdin=subprocess.PIPE)
    s.transport_command("master", "tempo " + HOST_TEMPO, "play")

    # With -d jalv prints every message between the plug-in and its editor.
    s.start_jalv("-d")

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
        # Painted, and past its first refresh ticks: the same pixels twice.
        e2e.drawn(e2e.editor, "the editor")
        e2e.settled(e2e.editor, "the editor")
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
    e2e.check(
        "the last tempo stays once blocks come without a position", expect_host_tempo("after the transport stopped")
    )
    s.screenshot("stopped")

    def messages_to_the_host(kind):
        with open(os.path.join(s.out_dir, "jalv.log"), errors="replace") as f:
            return len(re.findall(r"a (?:state:|<http://lv2plug\.in/ns/ext/state#)%s>? \." % kind, f.read()))

    def tick_use_host_bpm():
        before = messages_to_the_host("StateChanged")
        box = e2e.editor_rect(e2e.layout.slider_text_box)
        box_before = s.grab(box)
        e2e.click_editor(e2e.layout.use_host_toggle.centre())
        e2e.wait_for(
            lambda: messages_to_the_host("StateChanged") != before, "no state:StateChanged reached jalv (jalv.log)", 30
        )
        # The next refresh enables the manual tempo's box, which then draws brighter.
        e2e.wait_for(
            lambda: s.grab(box) != box_before, "the manual tempo's box showed no change after USE HOST BPM", 30
        )

    def type_tempo():
        e2e.type_manual_tempo(TYPED_TEMPO)
        s.screenshot("typed-tempo")
        e2e.expect_copy(e2e.copy_table, TIMING_TEXT_98_5, "COPY TABLE after typing %s BPM" % TYPED_TEMPO)

    e2e.check("a setting ticked in the editor tells the host the state changed", tick_use_host_bpm)
    e2e.check("a tempo typed into the editor under a window manager gives its table", type_tempo)

    # jalv's window holds its menu bar above the editor: the difference stays what it was.
    _, _, window_w, window_h = s.geometry(e2e.window)
    frame = (window_w - e2e.editor.w, window_h - e2e.editor.h)

    def editor_after_resize(window_size, expected, what):
        """Asks for jalv's window at window_size and waits until the editor in it is as expected. On a
        loaded machine the answer to an earlier, huge size can reach jalv after this request and
        undo it: the window is asked again while it holds another size than asked, once it has kept
        that size for a second look."""
        resize = ["xdotool", "windowsize", e2e.window, str(window_size[0]), str(window_size[1])]
        s.run(*resize)
        deadline = time.monotonic() + 60
        last_window = None
        while True:
            if not s.app_running():
                raise CheckFailed(
                    "jalv exited (code %s) with its window at %d x %d" % ((s.app.returncode,) + tuple(window_size))
                )
            try:
                editor = s.editor_rect(e2e.window)
                if expected(editor):
                    e2e.editor = editor
                    return
            except CheckFailed:
                editor = None
            window = tuple(s.geometry(e2e.window)[2:])
            if time.monotonic() > deadline:
                raise CheckFailed(
                    "asked for jalv's window at %d x %d, it is %d x %d and the editor %r, %s"
                    % (tuple(window_size) + window + (editor, what))
                )
            if window != tuple(window_size) and window == last_window:
                s.run(*resize)
                last_window = None
            else:
                last_window = window
            time.sleep(0.2)

    def resize_within_limits():
        for size in ((1100, 700), (1500, 1100)):
            window = (size[0] + frame[0], size[1] + frame[1])
            editor_after_resize(window, lambda e, size=size: (e.w, e.h) == size, "expected %d x %d" % size)
        s.screenshot("resized-larger")
        e2e.layout = EditorLayout(e2e.render_tool, e2e.editor.w, e2e.editor.h)
        e2e.expect_copy(e2e.copy_table, TIMING_TEXT_98_5, "COPY TABLE at %d x %d" % (e2e.editor.w, e2e.editor.h))

    def below_the_minimum():
        editor_after_resize(
            (900 + frame[0], 500 + frame[1]),
            lambda e: (e.w, e.h) == MINIMUM_EDITOR,
            "expected the minimum %d x %d" % MINIMUM_EDITOR,
        )

    def past_the_maximum():
        window = (1900, 1190)
        height = window[1] - frame[1]
        editor_after_resize(
            window,
            lambda e: (e.w, e.h) == (MAXIMUM_EDITOR[0], height),
            "expected %d x %d" % (MAXIMUM_EDITOR[0], height),
        )
        s.screenshot("past-the-maximum")

    def huge_windows():
        for side in (24000, 40000):
            editor_after_resize(
                (side, side), lambda e: (e.w, e.h) == MAXIMUM_EDITOR, "expected the maximum %d x %d" % MAXIMUM_EDITOR
            )

        # Back to an ordinary size, the editor still answers.
        size = (1300, 760)
        editor_after_resize(
            (size[0] + frame[0], size[1] + frame[1]), lambda e: (e.w, e.h) == size, "expected %d x %d" % size
        )
        e2e.layout = EditorLayout(e2e.render_tool, e2e.editor.w, e2e.editor.h)
        e2e.expect_copy(e2e.copy_table, TIMING_TEXT_98_5, "COPY TABLE after the huge windows")

    e2e.check("jalv's window resized smaller and larger, the editor follows", resize_within_limits)
    e2e.check("below the editor's minimum the editor keeps it", below_the_minimum)
    e2e.check("past the editor's maximum the editor keeps it", past_the_maximum)
    e2e.check("at 24,000 and 40,000 px square jalv lives and the editor keeps its maximum", huge_windows)

    def no_shared_memory_left():
        pid = s.app.pid
        s.stop_app()
        left = s.shared_memory_of(pid)
        if left:
            raise CheckFailed("jalv (pid %d) left shared memory segments %s" % (pid, ", ".join(left)))

    e2e.check("closed, jalv leaves no shared memory behind", no_shared_memory_left)


if __name__ == "__main__":
    sys.exit(
        run_e2e.run(__doc__.splitlines()[0], "lv2-editor", lv2_session, session_class=JalvSession, program="bundle")
    )
