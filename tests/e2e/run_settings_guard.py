#!/usr/bin/env python3
"""The standalone Orbivex against damaged settings files of the framework's own (~/.config/Orbivex.settings).

Each case writes the file into a fresh HOME and starts the built program once under a private Xvfb:
the window must open with the editor at work in it; a damaged file must be moved aside, unchanged,
to Orbivex.settings.damaged, and the program must start from its defaults without a word; a good
file must stay where it is and be read.

Usage: run_settings_guard.py STANDALONE --render ORBIVEX_RENDER [--out DIR]
"""

import glob
import os
import struct
import sys

import run_e2e
from run_e2e import CheckFailed

DECLARATION = b'<?xml version="1.0" encoding="UTF-8"?>'

# The editor's settings-file tests use the same texts: each once hung the framework's XML reader or
# made it read past the end. The device set-up is a second document inside the file, which the
# framework parses when it opens the audio device.
DAMAGED = (
    ("a processing instruction inside, then text", DECLARATION + b"<PROPERTIES><?pi?>text"),
    (
        "a processing instruction inside",
        DECLARATION + b'<PROPERTIES><?pi?>text<VALUE name="editorWidth" val="1300"/></PROPERTIES>',
    ),
    ("an entity of its own", DECLARATION + b'<PROPERTIES>&<VALUE name="editorWidth" val="1300"/>;</PROPERTIES>'),
    ("cut inside an entity", DECLARATION + b'<PROPERTIES><VALUE name="editorWidth" val="1300"/>&#x3'),
    ("broken UTF-8", DECLARATION + b'<PROPERTIES><VALUE name="editorWidth\xc3" val="1300"/></PROPERTIES>'),
    (
        "a device set-up with a processing instruction inside",
        DECLARATION
        + b'<PROPERTIES><VALUE name="audioSetup" val="&lt;DEVICESETUP&gt;&lt;?pi?&gt;text&lt;/DEVICESETUP&gt;"/>'
        + b"</PROPERTIES>",
    ),
)

# The framework's own text form of binary data: the byte count, a point, then six bits a character
# from this alphabet, least significant bits first.
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    bits = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return ("%d." % len(data) + "".join(JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range(chars))).encode()


def saved_state(manual_bpm):
    xml = (
        '<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="%s"/>'
        '<PARAM id="useHost" value="1.0"/></PARAMETERS>' % manual_bpm
    ).encode()
    return b"VC2!" + struct.pack("<I", len(xml)) + xml + b"\0"


# A file as the framework writes it, with a saved tempo whose table differs from that of the float
# the parameter keeps for it, and an escaped '&' in a value the framework does not parse.
GOOD = (
    DECLARATION
    + b"\n<PROPERTIES>\n"
    + b'  <VALUE name="filterState" val="'
    + juce_base64(saved_state("87.3"))
    + b'"/>\n'
    + b'  <VALUE name="lastStateFile" val="/home/someone/R&amp;D/tempo.state"/>\n'
    + b"</PROPERTIES>\n"
)
GOOD_TEMPO_LINES = ("BPM: 87.30", "1/8\t343.64 ms / 2.91 Hz\t515.46 ms / 1.94 Hz\t229.10 ms / 4.37 Hz\t0.3436 s")


def settings_path(session):
    return os.path.join(session.home, ".config", "Orbivex.settings")


def write_settings(session, data, name):
    folder = os.path.dirname(settings_path(session))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def damaged_copies(session):
    folder = os.path.dirname(settings_path(session))
    return {os.path.basename(p): read_bytes(p) for p in glob.glob(os.path.join(folder, "Orbivex.settings*.damaged"))}


def start_with(e2e, files, shot_name):
    """A new HOME holding files (name to bytes) in the settings folder, and the program started on
    it, its window found."""
    e2e.s.stop_app()
    e2e.s.fresh_home()
    for name, data in files.items():
        write_settings(e2e.s, data, name)
    e2e.s.start_app()
    e2e.attach(run_e2e.DEFAULT_EDITOR_SIZE, shot_name)


def expect_only_the_main_window(e2e):
    # Nothing to alarm the user: no message box or other window besides the program's own.
    found = e2e.s.run("xdotool", "search", "--onlyvisible", "--name", ".", check=False).stdout.decode().split()
    names = [e2e.s.run("xdotool", "getwindowname", w, check=False).stdout.decode().strip() for w in found]
    others = sorted(set(n for n in names if n and n != "Orbivex"))
    if others:
        raise CheckFailed("other windows opened: %r" % others)


def expect_defaults(e2e):
    text = e2e.copied(e2e.copy_table, "COPY TABLE")
    if text != run_e2e.TIMING_TEXT_120:
        raise CheckFailed("the program did not start from its defaults; it copied:\n%s" % text)


def damaged_case(e2e, data, index):
    def check():
        start_with(e2e, {"Orbivex.settings": data}, "damaged-%d" % index)
        if os.path.exists(settings_path(e2e.s)):
            left = read_bytes(settings_path(e2e.s))
            raise CheckFailed("a settings file is still in place: %r" % left[:120])
        copies = damaged_copies(e2e.s)
        if copies != {"Orbivex.settings.damaged": data}:
            raise CheckFailed("expected the file moved unchanged to Orbivex.settings.damaged, found %r" % sorted(copies))
        expect_defaults(e2e)
        expect_only_the_main_window(e2e)

    return check


def second_damaged_file(e2e):
    # An earlier damaged file is kept as well: nothing the user had is deleted.
    first, second = DAMAGED[0][1], DAMAGED[2][1]
    start_with(e2e, {"Orbivex.settings.damaged": first, "Orbivex.settings": second}, "second-damaged")
    copies = damaged_copies(e2e.s)
    if sorted(copies.values()) != sorted((first, second)) or copies.get("Orbivex.settings.damaged") != first:
        raise CheckFailed("expected both damaged files kept, found %r" % sorted(copies))
    expect_defaults(e2e)


def good_file(e2e):
    start_with(e2e, {"Orbivex.settings": GOOD}, "good")
    if damaged_copies(e2e.s):
        raise CheckFailed("a good file was moved aside")
    if read_bytes(settings_path(e2e.s)) != GOOD:
        raise CheckFailed("the good file was changed at start-up")
    text = e2e.copied(e2e.copy_table, "COPY TABLE")
    missing = [line for line in GOOD_TEMPO_LINES if line not in text.splitlines()]
    if missing:
        raise CheckFailed("the saved tempo's table is not what is shown; missing %r in:\n%s" % (missing, text))
    expect_only_the_main_window(e2e)


def no_file(e2e):
    start_with(e2e, {}, "no-file")
    if damaged_copies(e2e.s):
        raise CheckFailed("something was moved aside without a file")
    expect_defaults(e2e)


def settings_cases(e2e):
    for index, (what, data) in enumerate(DAMAGED):
        e2e.check("damaged: %s" % what, damaged_case(e2e, data, index))
    e2e.check("a second damaged file keeps the first", lambda: second_damaged_file(e2e))
    e2e.check("a good file is read and left alone", lambda: good_file(e2e))
    e2e.check("no file gives the defaults", lambda: no_file(e2e))


if __name__ == "__main__":
    sys.exit(run_e2e.run(__doc__.splitlines()[0], "settings-guard", settings_cases))
