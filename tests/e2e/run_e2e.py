#!/usr/bin/env python3
"""End-to-end check of the standalone Orbivex, driven only through X.

Starts a private Xvfb and a throw-away HOME, launches the built program, finds its window, computes
click positions for the size it actually has from the build's own layout (orbivex-render --layout), clicks and types with
xdotool and reads the clipboard with xclip. Screenshots land in the output folder for inspection.

Usage: run_e2e.py STANDALONE --render ORBIVEX_RENDER [--out DIR]

Only the Python standard library and Debian's xvfb, xauth, xdotool, xclip, imagemagick and x11-utils.
"""

import argparse
import ctypes
import difflib
import os
import json
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

SCREEN = (1920, 1200)
DISPLAY_NUMBERS = range(90, 200)
DEFAULT_EDITOR_SIZE = (1180, 860)
# How often a wait looks at the screen again. A look is a grab of the whole root window (about 0.1 s
# of the grabber's and the X server's time): looked at faster, on two cores, the waiting alone took a
# core from the sanitizer build it waited for.
LOOK_AGAIN = 0.25
# The editor's size, under HOME ($XDG_CONFIG_HOME is HOME's .config here).
EDITOR_SETTINGS = os.path.join(".config", "Zarnith", "Orbivex.settings")
RESIZED_EDITOR_SIZE = (1300, 760)  # lands in the middle height band of the layout
TYPED_TEMPO = "98.5"
# What the sanitizers and the framework's leak detector print in a program they watch. The program's
# output goes to a log, not to ctest, so the scripts look for these themselves.
FINDINGS = (
    b"ERROR: AddressSanitizer",
    b"ERROR: LeakSanitizer",
    b"WARNING: ThreadSanitizer",
    b"runtime error:",
    b"Leaked objects detected",
)

# Reference texts, written out by hand here rather than taken from the program, so that a fault in
# the program's own arithmetic or formatting cannot also fix its expectation.
TIMING_HEADER = ("NOTE", "NORMAL", "DOTTED", "TRIPLET", "SECONDS")

TIMING_ROWS_120 = (
    ("1/1 (1 Bar)", "2000.00 ms / 0.50 Hz", "3000.00 ms / 0.33 Hz", "1333.33 ms / 0.75 Hz", "2.0000 s"),
    ("1/2 (2 Beats)", "1000.00 ms / 1.00 Hz", "1500.00 ms / 0.67 Hz", "666.67 ms / 1.50 Hz", "1.0000 s"),
    ("1/4 (1 Beat)", "500.00 ms / 2.00 Hz", "750.00 ms / 1.33 Hz", "333.33 ms / 3.00 Hz", "0.5000 s"),
    ("1/8", "250.00 ms / 4.00 Hz", "375.00 ms / 2.67 Hz", "166.67 ms / 6.00 Hz", "0.2500 s"),
    ("1/16", "125.00 ms / 8.00 Hz", "187.50 ms / 5.33 Hz", "83.33 ms / 12.00 Hz", "0.1250 s"),
    ("1/32", "62.50 ms / 16.00 Hz", "93.75 ms / 10.67 Hz", "41.67 ms / 24.00 Hz", "0.0625 s"),
    ("1/64", "31.25 ms / 32.00 Hz", "46.88 ms / 21.33 Hz", "20.83 ms / 48.00 Hz", "0.0312 s"),
    ("1/128", "15.62 ms / 64.00 Hz", "23.44 ms / 42.67 Hz", "10.42 ms / 96.00 Hz", "0.0156 s"),
    ("1/256", "7.81 ms / 128.00 Hz", "11.72 ms / 85.33 Hz", "5.21 ms / 192.00 Hz", "0.0078 s"),
    ("1/512", "3.91 ms / 256.00 Hz", "5.86 ms / 170.67 Hz", "2.60 ms / 384.00 Hz", "0.0039 s"),
)

TIMING_ROWS_98_5 = (
    ("1/1 (1 Bar)", "2436.55 ms / 0.41 Hz", "3654.82 ms / 0.27 Hz", "1624.37 ms / 0.62 Hz", "2.4365 s"),
    ("1/2 (2 Beats)", "1218.27 ms / 0.82 Hz", "1827.41 ms / 0.55 Hz", "812.18 ms / 1.23 Hz", "1.2183 s"),
    ("1/4 (1 Beat)", "609.14 ms / 1.64 Hz", "913.71 ms / 1.09 Hz", "406.09 ms / 2.46 Hz", "0.6091 s"),
    ("1/8", "304.57 ms / 3.28 Hz", "456.85 ms / 2.19 Hz", "203.05 ms / 4.92 Hz", "0.3046 s"),
    ("1/16", "152.28 ms / 6.57 Hz", "228.43 ms / 4.38 Hz", "101.52 ms / 9.85 Hz", "0.1523 s"),
    ("1/32", "76.14 ms / 13.13 Hz", "114.21 ms / 8.76 Hz", "50.76 ms / 19.70 Hz", "0.0761 s"),
    ("1/64", "38.07 ms / 26.27 Hz", "57.11 ms / 17.51 Hz", "25.38 ms / 39.40 Hz", "0.0381 s"),
    ("1/128", "19.04 ms / 52.53 Hz", "28.55 ms / 35.02 Hz", "12.69 ms / 78.80 Hz", "0.0190 s"),
    ("1/256", "9.52 ms / 105.07 Hz", "14.28 ms / 70.04 Hz", "6.35 ms / 157.60 Hz", "0.0095 s"),
    ("1/512", "4.76 ms / 210.13 Hz", "7.14 ms / 140.09 Hz", "3.17 ms / 315.20 Hz", "0.0048 s"),
)

CHART_ROWS = (
    ("C", "16.35", "32.70", "65.41", "130.81", "261.63", "523.25", "1046.50", "2093.00", "4186.01"),
    ("C#", "17.32", "34.65", "69.30", "138.59", "277.18", "554.37", "1108.73", "2217.46", "4434.92"),
    ("D", "18.35", "36.71", "73.42", "146.83", "293.66", "587.33", "1174.66", "2349.32", "4698.64"),
    ("D#", "19.45", "38.89", "77.78", "155.56", "311.13", "622.25", "1244.51", "2489.02", "4978.03"),
    ("E", "20.60", "41.20", "82.41", "164.81", "329.63", "659.26", "1318.51", "2637.02", "5274.04"),
    ("F", "21.83", "43.65", "87.31", "174.61", "349.23", "698.46", "1396.91", "2793.83", "5587.65"),
    ("F#", "23.12", "46.25", "92.50", "185.00", "369.99", "739.99", "1479.98", "2959.96", "5919.91"),
    ("G", "24.50", "49.00", "98.00", "196.00", "392.00", "783.99", "1567.98", "3135.96", "6271.93"),
    ("G#", "25.96", "51.91", "103.83", "207.65", "415.30", "830.61", "1661.22", "3322.44", "6644.88"),
    ("A", "27.50", "55.00", "110.00", "220.00", "440.00", "880.00", "1760.00", "3520.00", "7040.00"),
    ("A#", "29.14", "58.27", "116.54", "233.08", "466.16", "932.33", "1864.66", "3729.31", "7458.62"),
    ("B", "30.87", "61.74", "123.47", "246.94", "493.88", "987.77", "1975.53", "3951.07", "7902.13"),
)


def table_lines(rows):
    return "".join("\t".join(row) + "\n" for row in rows)


def timing_text(bpm_line, rows):
    return "Orbivex - Zarnith Audio\n" + "BPM: " + bpm_line + "\n\n" + table_lines((TIMING_HEADER,) + rows)


TIMING_TEXT_120 = timing_text("120.00", TIMING_ROWS_120)
TIMING_TEXT_98_5 = timing_text("98.50", TIMING_ROWS_98_5)
CHART_TEXT = "Orbivex - Note Frequency Chart\n" "A4 = 440 Hz\n\n" + table_lines(
    (("NOTE",) + tuple("OCTAVE %d" % octave for octave in range(9)),) + CHART_ROWS
)

# Colours of the standalone window's muted-input notice, which sits right above the editor.
NOTICE_FILL = (250, 250, 210)


class CheckFailed(Exception):
    pass


def die_with_parent():
    """Runs in each child before it starts: if this script is killed outright (a ctest timeout sends
    SIGKILL, which no handler sees), the kernel stops the X server and the program too."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


# ---------------------------------------------------------------------------------------------------
# Editor layout: taken from the build (orbivex-render --layout), in editor coordinates, so the layout
# rules have one home; only the clicks and the reading back go through X.


class Rect:
    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = x, y, max(0, w), max(0, h)

    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2

    def __repr__(self):
        return "(%d, %d, %d x %d)" % (self.x, self.y, self.w, self.h)


class EditorLayout:
    def __init__(self, render_tool, width, height):
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        output = subprocess.run(
            [render_tool, "--layout", str(width), str(height)],
            check=True,
            capture_output=True,
            text=True,
            env=environment,
            timeout=60,
        ).stdout
        data = json.loads(output)

        self.banner = Rect(*data["banner"])
        self.use_host_toggle = Rect(*data["useHostToggle"])
        self.slider_text_box = Rect(*data["manualBpmTextBox"])
        self.copy_button = Rect(*data["copyButton"])
        self.table = Rect(*data["table"])
        self.maker_label = Rect(*data["maker"])
        self.header_height = data["headerHeight"]
        self.timing = data["timing"]
        self.chart = data["noteChart"]

    def _cell(self, table, row, column_id):
        # the list draws a one-pixel outline around the header and the rows
        widths, row_height = table["columnWidths"], table["rowHeight"]
        x = self.table.x + 1 + sum(widths[: column_id - 1]) + widths[column_id - 1] // 2
        y = self.table.y + 1 + self.header_height + row * row_height + row_height // 2
        return x, y

    def timing_cell(self, row, column_id):
        return self._cell(self.timing, row, column_id)

    def chart_cell(self, row, column_id):
        return self._cell(self.chart, row, column_id)


# ---------------------------------------------------------------------------------------------------
# Processes: everything started here is tracked and stopped in cleanup().


class Session:
    # More options for the X server, for a session's own kind. Never reset: a server resets when its
    # last client leaves (the probe that found it ready, a tool between two starts), and a client
    # that connects during the reset, a window manager or the program, fails to open the display.
    xvfb_options = ("-noreset",)

    def __init__(self, standalone, out_dir):
        self.standalone = standalone
        self.out_dir = out_dir
        # inside the output folder, which the next run wipes, even if this one was killed outright
        self.temp = tempfile.mkdtemp(prefix="run-", dir=out_dir)
        self.home = os.path.join(self.temp, "home")
        os.makedirs(self.home)
        self.xvfb = None
        self.app = None
        self.app_log = None
        # each log a watched program writes, and how far it has been read for findings
        self.watched_logs = {}
        self.clipboard_holders = []
        self.display = None
        self.authority = None
        self.env = None
        self.shot_count = 0

    # X server -------------------------------------------------------------------------------------

    def start_x(self):
        self.authority = authority = os.path.join(self.temp, "Xauthority")
        open(authority, "wb").close()

        for number in DISPLAY_NUMBERS:
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue

            display = ":%d" % number
            subprocess.run(
                ["xauth", "-q", "-f", authority, "add", display, ".", secrets.token_hex(16)],
                check=True,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
            log = open(os.path.join(self.temp, "xvfb.log"), "wb")
            self.xvfb = subprocess.Popen(
                ["Xvfb", display, "-screen", "0", "%dx%dx24" % SCREEN, "-auth", authority, "-nolisten", "tcp"]
                + list(self.xvfb_options),
                stdout=log,
                stderr=log,
                preexec_fn=die_with_parent,
            )
            log.close()

            self.display = display
            self.env = self._client_environment(authority)

            if self._wait_for_server():
                print("X server %s (pid %d)" % (display, self.xvfb.pid))
                return

            # Another job took this number between our look and the server's start: try the next.
            self._stop(self.xvfb)
            self.xvfb = None

        raise CheckFailed("no free X display in :%d-:%d" % (DISPLAY_NUMBERS[0], DISPLAY_NUMBERS[-1]))

    def _client_environment(self, authority):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
        env.update(
            DISPLAY=self.display,
            XAUTHORITY=authority,
            HOME=self.home,
            XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
            XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
        )
        return env

    def fresh_home(self):
        """Gives the program started next a new, empty HOME inside this session's folder."""
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.temp)
        self.env = self._client_environment(self.authority)

    def _wait_for_server(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.xvfb.poll() is not None:
                return False
            probe = subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if probe.returncode == 0:
                return True
            time.sleep(0.1)
        return False

    # The program ----------------------------------------------------------------------------------

    def start_app(self):
        path = os.path.join(self.out_dir, "standalone.log")
        self.watch_log(path)
        self.app_log = open(path, "ab")
        self.app = subprocess.Popen(
            [self.standalone], env=self.env, stdout=self.app_log, stderr=self.app_log, preexec_fn=die_with_parent
        )
        print("started %s (pid %d)" % (self.standalone, self.app.pid))

    def watch_log(self, path):
        if path not in self.watched_logs:
            self.watched_logs[path] = os.path.getsize(path) if os.path.exists(path) else 0

    def new_findings(self):
        """The lines of sanitizer or leak-detector reports written to the watched logs since the last call."""
        found = []
        for path, offset in self.watched_logs.items():
            try:
                with open(path, "rb") as f:
                    f.seek(offset)
                    data = f.read()
            except OSError:
                continue
            # Whole lines only: a line the program is still writing is read with the next call.
            data = data[: data.rfind(b"\n") + 1]
            self.watched_logs[path] = offset + len(data)
            lines = data.splitlines()
            for index, line in enumerate(lines):
                if any(marker in line for marker in FINDINGS):
                    report = b"\n".join(lines[index : index + 12]).decode(errors="replace")
                    found.append("%s: %s" % (os.path.basename(path), report))
                    break
        return found

    def log_tail(self, lines=15):
        """The last lines the program wrote, less the framework's repeated X error notices."""
        if not self.watched_logs:
            return []
        path = list(self.watched_logs)[-1]
        try:
            with open(path, "rb") as f:
                text = f.read().decode(errors="replace").splitlines()
        except OSError:
            return []
        return [line for line in text if not line.startswith("ERROR: X returned")][-lines:]

    def stacks(self):
        """Every thread's stack of the running program, where gdb can attach: what a program that stopped
        answering is doing."""
        if not self.app_running() or shutil.which("gdb") is None:
            return None
        try:
            result = subprocess.run(
                ["gdb", "-p", str(self.app.pid), "-batch", "-nx", "-ex", "thread apply all bt 25"],
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
                timeout=120,
            )
        except subprocess.TimeoutExpired:
            return "gdb did not finish within 120 s"
        text = result.stdout.decode(errors="replace").splitlines()
        return "\n".join(line[:240] for line in text if line.startswith(("Thread ", "#")))

    def stop_app(self):
        self._stop(self.app)
        self.app = None
        if self.app_log:
            self.app_log.close()
            self.app_log = None

    def app_running(self):
        return self.app is not None and self.app.poll() is None

    @staticmethod
    def _stop(process):
        if process is None or process.poll() is not None:
            return
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=5)

    def cleanup(self):
        for holder in self.clipboard_holders:
            self._stop(holder)
        self.clipboard_holders = []
        self.stop_app()
        self._stop(self.xvfb)
        self.xvfb = None
        shutil.rmtree(self.temp, ignore_errors=True)

    # X tools --------------------------------------------------------------------------------------

    def run(self, *args, timeout=10, check=True):
        result = subprocess.run(
            list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout
        )
        if check and result.returncode != 0:
            raise CheckFailed("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace").strip()))
        return result

    def find_window(self, title, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if title == "Orbivex" and not self.app_running():
                raise CheckFailed("the program exited (code %s) before its window appeared" % self.app.returncode)
            found = self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title, check=False)
            ids = found.stdout.decode().split()
            if ids:
                return ids[-1]
            time.sleep(0.2)
        raise CheckFailed("no visible window titled %r within %.0f s" % (title, timeout))

    def shell_values(self, *args):
        """The KEY=value lines an xdotool --shell command prints, as a dict."""
        values = {}
        for line in self.run(*args).stdout.decode().splitlines():
            key, _, value = line.partition("=")
            values[key] = value
        return values

    def geometry(self, window):
        values = self.shell_values("xdotool", "getwindowgeometry", "--shell", window)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self, name):
        self.shot_count += 1
        base = os.path.join(self.out_dir, "%02d-%s" % (self.shot_count, name))
        self.run("import", "-window", "root", "-depth", "8", base + ".ppm", timeout=30)
        self.run("convert", base + ".ppm", base + ".png", timeout=30)
        with open(base + ".ppm", "rb") as f:
            data = f.read()
        os.remove(base + ".ppm")
        return Screenshot(data)

    def grab(self, rect):
        """The pixels of a screen rectangle as they are now, kept nowhere: for waiting on a change."""
        crop = "%dx%d+%d+%d" % (rect.w, rect.h, rect.x, rect.y)
        return self.run("import", "-window", "root", "-crop", crop, "-depth", "8", "ppm:-", timeout=30).stdout

    def pointer(self):
        values = self.shell_values("xdotool", "getmouselocation", "--shell")
        return int(values["X"]), int(values["Y"])

    def point_at(self, x, y):
        # Polled here rather than with mousemove --sync, which waits for motion it sometimes never sees.
        self.run("xdotool", "mousemove", str(x), str(y))
        deadline = time.monotonic() + 10
        while self.pointer() != (x, y):
            if time.monotonic() > deadline:
                raise CheckFailed("the pointer did not reach (%d, %d)" % (x, y))
            time.sleep(0.02)

    def click(self, x, y, button=1):
        self.point_at(x, y)
        time.sleep(0.05)
        self.run("xdotool", "click", str(button))

    def keys(self, *names):
        self.run("xdotool", "key", "--clearmodifiers", *names)

    def type_text(self, text):
        # "--" ends the options, so a text may start with a minus sign.
        self.run("xdotool", "type", "--delay", "40", "--", text)

    def hold_clipboard(self, text):
        """Puts a marker on the clipboard, owned by an xclip of ours, so that every read that follows
        shows what the program copied after this point and nothing older."""
        self.clipboard_holders = [h for h in self.clipboard_holders if h.poll() is None]
        holder = subprocess.Popen(
            ["xclip", "-selection", "clipboard", "-i", "-quiet"],
            env=self.env,
            stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent,
        )
        holder.stdin.write(text.encode())
        holder.stdin.close()
        self.clipboard_holders.append(holder)
        deadline = time.monotonic() + 20
        while self.read_clipboard() != text:
            if time.monotonic() > deadline:
                raise CheckFailed("could not put a marker on the clipboard (it holds %r)" % self.read_clipboard())
            time.sleep(0.1)

    def read_clipboard(self):
        # A program busy starting up (a sanitizer build on a loaded machine) may not answer in
        # time; that is no answer yet, and the caller asks again.
        try:
            result = self.run("xclip", "-selection", "clipboard", "-o", check=False, timeout=5)
        except subprocess.TimeoutExpired:
            return None
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None


class Screenshot:
    def __init__(self, ppm):
        # binary PPM: "P6", width, height, maximum value, one whitespace byte, then RGB bytes
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at : at + 1].isspace():
                at += 1
            start = at
            while not ppm[at : at + 1].isspace():
                at += 1
            fields.append(ppm[start:at])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise CheckFailed("screenshot is not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = ppm[at + 1 :]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])


def locate_editor(shot, window):
    """The editor's screen rectangle inside the standalone window: directly below the wrapper's
    muted-input notice, as wide as the notice, down to the window's bottom border."""
    wx, wy, ww, wh = window
    column = wx + ww // 2
    top = None
    run = 0
    for y in range(wy, wy + wh):
        if shot.pixel(column, y) == NOTICE_FILL:
            run += 1
        elif run >= 10:
            top = y
            break
        else:
            run = 0
    if top is None:
        raise CheckFailed("could not find the muted-input notice above the editor")

    # past the notice's bottom rule, however thick it is drawn
    rule = shot.pixel(column, top)
    while top < wy + wh and shot.pixel(column, top) == rule:
        top += 1

    notice_row = top - 1
    while notice_row > wy and shot.pixel(column, notice_row) != NOTICE_FILL:
        notice_row -= 1
    left = column
    while left > wx and shot.pixel(left - 1, notice_row) == NOTICE_FILL:
        left -= 1
    right = column
    while right < wx + ww - 1 and shot.pixel(right + 1, notice_row) == NOTICE_FILL:
        right += 1

    border = left - wx
    return Rect(left, top, right - left + 1, wy + wh - border - top)


# ---------------------------------------------------------------------------------------------------
# The checks


class EndToEnd:
    def __init__(self, session, render_tool):
        self.s = session
        self.render_tool = render_tool
        self.window = None
        self.editor = None
        self.layout = None
        self.results = []
        self.stacks_shown = False

    def attach(self, expected_size, shot_name):
        self.window = self.s.find_window("Orbivex")
        self.wait_for_editor(expected_size, shot_name + "-first")
        # Painted, and the first refresh ticks done: the same pixels twice, more than a tick apart.
        self.settled(self.editor, "the editor after it opened")
        shot, geometry = self.wait_for_editor(expected_size, shot_name)
        print("window %s at %s, editor at %r" % (self.window, geometry, self.editor))
        self.layout = EditorLayout(self.render_tool, self.editor.w, self.editor.h)
        return shot

    def wait_for(self, condition, failure, timeout=15.0, interval=LOOK_AGAIN):
        """condition() until it gives something true, which is returned; CheckFailed(failure) after timeout."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise CheckFailed("%s (waited %.0f s)" % (failure, timeout))
            time.sleep(interval)

    def answered(self, action, condition, failure, attempts=3, timeout=8.0):
        """action, then condition() until it gives something true, which is returned; action again
        while there is no answer, up to attempts times. For actions that do the same each time: a
        sanitizer build on a loaded two-core machine has been seen to leave the first click after
        its start unanswered."""
        for attempt in range(attempts):
            action()
            try:
                return self.wait_for(condition, failure, timeout)
            except CheckFailed:
                if attempt == attempts - 1:
                    raise

    def settled(self, rect, what, timeout=15.0):
        """Waits until the screen rectangle shows the same pixels twice, looks more than a refresh
        tick (1/15 s) apart."""
        last = [None]

        def same_twice():
            now = self.s.grab(rect)
            same = now == last[0]
            last[0] = now
            return same

        self.wait_for(same_twice, "%s kept changing" % what, timeout)

    def drawn(self, rect, what, timeout=15.0):
        """Waits until the screen rectangle shows more than one colour: the window has painted."""
        self.wait_for(lambda: len(set(Screenshot(self.s.grab(rect)).pixels)) > 1, "%s was never drawn" % what, timeout)

    def changes(self, rect, action, what, timeout=15.0):
        """Does action, then waits until the screen rectangle shows something else."""
        before = self.s.grab(rect)
        action()
        self.wait_for(lambda: self.s.grab(rect) != before, "%s showed no change" % what, timeout)

    def editor_rect(self, rect):
        return Rect(self.editor.x + rect.x, self.editor.y + rect.y, rect.w, rect.h)

    def wait_for_editor(self, expected_size, shot_name, timeout=15.0, tolerance=0):
        # A slow machine may still be painting or laying out; look again until the editor is there.
        # Only a look that began after the timeout fails: one slow look must not stand for the program.
        # tolerance: pixels either side a side may be off (a fractional scale's rounding).
        started = time.monotonic()
        deadline = started + timeout
        looks = 0
        while True:
            look_began = time.monotonic()
            looks += 1
            geometry = self.s.geometry(self.window)
            shot = self.s.screenshot(shot_name)
            try:
                self.editor = locate_editor(shot, geometry)
                if all(
                    abs(got - want) <= tolerance for got, want in zip((self.editor.w, self.editor.h), expected_size)
                ):
                    return shot, geometry
                problem = "editor is %d x %d, expected %d x %d" % (
                    (self.editor.w, self.editor.h) + tuple(expected_size)
                )
            except CheckFailed as failure:
                problem = str(failure)
            if look_began > deadline:
                raise CheckFailed(
                    "%s (window at %r; %d looks in %.1f s)" % (problem, geometry, looks, time.monotonic() - started)
                )
            time.sleep(0.3)

    def click_editor(self, point, button=1):
        x, y = point
        self.s.click(self.editor.x + x, self.editor.y + y, button)

    def copied(self, action, what):
        """What the program put on the clipboard in answer to action (done again while nothing comes:
        every action given copies the same thing each time)."""
        marker = "orbivex-e2e-marker-%s" % secrets.token_hex(4)
        self.s.hold_clipboard(marker)

        def new_text():
            text = self.s.read_clipboard()
            return text if text not in (None, marker) else None

        return self.answered(action, new_text, "%s put nothing on the clipboard" % what)

    def expect_copy(self, action, expected, what):
        text = self.copied(action, what)
        if text != expected:
            diff = "\n".join(
                difflib.unified_diff(
                    expected.splitlines(), (text or "").splitlines(), "expected", "clipboard", lineterm="", n=1
                )
            )
            raise CheckFailed("%s copied something else:\n%s" % (what, diff or repr(text)))

    def copy_table(self):
        self.click_editor(self.layout.copy_button.centre())

    def check(self, name, function):
        try:
            function()
            failure = None
        except CheckFailed as caught:
            failure = str(caught)
            try:
                self.s.screenshot("failed-" + name.replace(" ", "-"))
            except Exception:
                pass
            failure += self.describe_program()

        # A sanitizer's report fails the check it came in, however the check went.
        findings = self.s.new_findings()
        if findings:
            failure = (failure + "\n" if failure else "") + "\n".join(findings)

        if failure is None:
            self.results.append((name, "PASS", ""))
            print("PASS  %s" % name)
        else:
            self.results.append((name, "FAIL", failure))
            print("FAIL  %s\n      %s" % (name, failure.replace("\n", "\n      ")))

    def describe_program(self):
        """For a failed check: whether the program still runs, what it last wrote and, if it runs, its threads."""
        if self.s.app is None:
            return ""
        state = "is still running" if self.s.app_running() else "exited (code %s)" % self.s.app.returncode
        text = "\nthe program %s; its log ends:\n%s" % (state, "\n".join(self.s.log_tail()))
        # Once a run: attaching takes seconds, and a fault that fails every check would outlast the timeout.
        if not self.stacks_shown:
            stacks = self.s.stacks()
            if stacks:
                self.stacks_shown = True
                text += "\nits threads:\n" + stacks
        return text

    # first run: default size ------------------------------------------------------------------

    def copy_at_start(self):
        self.expect_copy(self.copy_table, TIMING_TEXT_120, "COPY TABLE at 120 BPM")

    # The program takes X events in order: a click on COPY TABLE after one on the banner is answered
    # in the view the banner click chose.
    def chart_view(self):
        self.click_editor(self.layout.banner.centre())
        self.expect_copy(self.copy_table, CHART_TEXT, "COPY TABLE in the note chart view")
        self.s.screenshot("chart-view")
        # A4 sits in row 9 (A), column 6 (OCTAVE 4)
        self.expect_copy(lambda: self.click_editor(self.layout.chart_cell(9, 6)), "440.00", "the A4 chart cell")

    def back_to_timing(self):
        self.click_editor(self.layout.banner.centre())
        self.expect_copy(self.copy_table, TIMING_TEXT_120, "COPY TABLE after switching back")

    def timing_cells(self):
        cells = (
            ((2, 2), "500.00", "the 1/4 NORMAL cell"),
            ((2, 1), "1/4 (1 Beat)", "the 1/4 label cell"),
            ((5, 3), "93.75", "the 1/32 DOTTED cell"),
            # 1/512 would be cut off by the list's bottom edge at this size, and clicking it scrolls the list
            ((8, 5), "0.0078", "the 1/256 SECONDS cell"),
        )
        for (row, column), expected, what in cells:
            self.expect_copy(lambda: self.click_editor(self.layout.timing_cell(row, column)), expected, what)

    def manual_tempo(self):
        self.type_manual_tempo(TYPED_TEMPO, switch_off_host=True)
        self.expect_copy(self.copy_table, TIMING_TEXT_98_5, "COPY TABLE after typing %s BPM" % TYPED_TEMPO)
        self.s.screenshot("manual-tempo")

    def type_manual_tempo(self, text, switch_off_host=False):
        """Types text into the manual tempo's box and presses Return (an empty text clears the box)."""
        box = self.editor_rect(self.layout.slider_text_box)
        if switch_off_host:
            # The next refresh enables the slider, which then draws brighter.
            self.changes(box, self.untick_use_host, "the manual tempo's box after USE HOST BPM")
        # The box opens its text editor on the click; once that editor takes keys, the whole text is
        # shown selected, and the keys that follow reach it in order.
        self.changes(
            box, lambda: self.click_editor(self.layout.slider_text_box.centre()), "a click on the manual tempo's box"
        )
        self.changes(box, lambda: self.s.keys("ctrl+a"), "select-all in the manual tempo's box")
        if text:
            self.s.type_text(text)
        else:
            self.s.keys("BackSpace")
        self.s.keys("Return")

    def untick_use_host(self):
        """Clicks USE HOST BPM until its tick goes. The pointer rests on the toggle first, so only
        the click can change how it looks."""
        toggle = self.editor_rect(self.layout.use_host_toggle)
        self.s.point_at(*toggle.centre())
        self.settled(toggle, "USE HOST BPM under the pointer")
        before = self.s.grab(toggle)
        clicks = 4
        self.answered(
            lambda: self.s.run("xdotool", "click", "1"),
            lambda: self.s.grab(toggle) != before,
            "USE HOST BPM did not change on %d clicks" % clicks,
            attempts=clicks,
        )

    def resize(self):
        before = self.s.geometry(self.window)
        frame_w, frame_h = before[2] - self.editor.w, before[3] - self.editor.h
        width, height = RESIZED_EDITOR_SIZE
        self.s.run("xdotool", "windowsize", self.window, str(width + frame_w), str(height + frame_h))
        self.wait_for_editor(RESIZED_EDITOR_SIZE, "resized")
        self.layout = EditorLayout(self.render_tool, self.editor.w, self.editor.h)

        expected = {"editorWidth": str(width), "editorHeight": str(height)}
        deadline = time.monotonic() + 5
        stored = None
        while time.monotonic() < deadline:
            stored = self.stored_size()
            if stored == expected:
                break
            time.sleep(0.2)
        if stored != expected:
            raise CheckFailed("settings file holds %r, expected %r" % (stored, expected))

    def copy_after_resize(self):
        # the copy button has moved with the layout; the manual tempo is still in force
        self.expect_copy(self.copy_table, TIMING_TEXT_98_5, "COPY TABLE after the resize")

    def stored_size(self):
        path = os.path.join(self.s.home, EDITOR_SETTINGS)
        try:
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError):
            return None
        return {
            v.get("name"): v.get("val") for v in root.iter("VALUE") if v.get("name") in ("editorWidth", "editorHeight")
        }

    # second run: restored size ----------------------------------------------------------------

    def restart(self):
        self.s.stop_app()
        self.s.start_app()
        self.attach(RESIZED_EDITOR_SIZE, "restarted")

    def about_window(self):
        label = self.layout.maker_label
        # A slow build may still be busy starting up when the first click arrives; a second
        # right-click only raises a window that is already there, so asking again is harmless.
        for attempt in range(3):
            self.click_editor((label.x + 50, label.y + label.h // 2), button=3)
            try:
                about = self.s.find_window("About Orbivex", timeout=10)
                break
            except CheckFailed:
                if attempt == 2:
                    raise
        x, y, w, h = self.s.geometry(about)
        self.settled(Rect(x, y, w, h), "the About window")
        self.s.screenshot("about")


def run(description, default_out, checks, session_class=None, program="standalone"):
    """Parses PROGRAM --render ORBIVEX_RENDER [--out DIR], starts a private X server and runs checks(e2e) against it; the
    exit code for the script. Everything started is stopped however the run ends. A session_class of the caller's
    starts another program than the standalone in start_app()."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument(program)
    parser.add_argument("--render", required=True, help="the built orbivex-render, which prints the editor's layout")
    parser.add_argument("--out", default=os.path.join(os.getcwd(), default_out))
    args = parser.parse_args()

    out_dir = os.path.abspath(args.out)
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)

    session = (session_class or Session)(os.path.abspath(getattr(args, program)), out_dir)

    def stop_on_signal(signum, _frame):
        raise SystemExit(128 + signum)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop_on_signal)

    e2e = EndToEnd(session, args.render)
    try:
        session.start_x()
        checks(e2e)
    except CheckFailed as failure:
        e2e.results.append(("set-up", "FAIL", str(failure)))
        print("FAIL  set-up: %s" % failure)
    finally:
        session.cleanup()

    # What a program reports as it exits, leaks above all, comes after the last check.
    findings = session.new_findings()
    if findings:
        e2e.results.append(("exit", "FAIL", "\n".join(findings)))
        print("FAIL  exit\n      %s" % "\n".join(findings).replace("\n", "\n      "))

    failed = [r for r in e2e.results if r[1] == "FAIL"]
    print("%d checks, %d failed; screenshots in %s" % (len(e2e.results), len(failed), out_dir))
    return 1 if failed else 0


def user_session(e2e):
    e2e.s.start_app()
    e2e.check("window opens at the default size", lambda: e2e.attach(DEFAULT_EDITOR_SIZE, "start"))
    if e2e.results[-1][1] == "PASS":
        e2e.check("copy table at 120 BPM", e2e.copy_at_start)
        e2e.check("banner switches to the note chart", e2e.chart_view)
        e2e.check("banner switches back to timing", e2e.back_to_timing)
        e2e.check("timing cells copy their numbers", e2e.timing_cells)
        e2e.check("typed manual tempo", e2e.manual_tempo)
        e2e.check("resize is stored", e2e.resize)
        e2e.check("copy table at the new size", e2e.copy_after_resize)
        e2e.check("restart reopens at the stored size", e2e.restart)
        e2e.check("right-click on the maker opens About", e2e.about_window)


if __name__ == "__main__":
    sys.exit(run(__doc__.splitlines()[0], "e2e", user_session))
