#!/usr/bin/env python3
"""The standalone Orbivex against damaged settings files: the framework's own (~/.config/Orbivex.settings) and the editor's (~/.config/Zarnith/Orbivex.settings).

Each case writes the file into a fresh HOME and starts the built program once under a private Xvfb:
the window must open with the editor at work in it; a damaged file must be moved aside, unchanged,
to Orbivex.settings.damaged, and the program must start from its defaults without a word, and quit
when asked; a good file must stay where it is and be read. Saved states inside the framework's file
must restore within range, or not at all, and one whose byte count does not match its text makes
the file damaged. A file that is a link is written through the link, which stays.

Usage: run_settings_guard.py STANDALONE --render ORBIVEX_RENDER [--out DIR]
"""

import glob
import os
import signal
import stat
import struct
import subprocess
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
        "one byte that is not UTF-8, in a value",
        DECLARATION + b'<PROPERTIES><VALUE name="lastStateFile" val="/home/someone/caf\xe9.state"/></PROPERTIES>',
    ),
    # The framework parses every value again when it saves: this one spun for ever at quitting.
    (
        "a last state file holding damaged markup",
        DECLARATION + b'<PROPERTIES><VALUE name="lastStateFile" val="&lt;a&gt;&lt;?pi?&gt;text"/></PROPERTIES>',
    ),
    # Far deeper ones overflowed the stack of the framework's reader at every start.
    ("deep nesting", DECLARATION + b"<PROPERTIES>" + b"<a>" * 5000 + b"</a>" * 5000 + b"</PROPERTIES>"),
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


# The two files, by their folder under HOME (the Windows run sets the framework's to its own).
FRAMEWORK_FOLDER = ".config"
EDITOR_FOLDER = os.path.dirname(run_e2e.EDITOR_SETTINGS)


def settings_path(session, folder=None):
    return os.path.join(session.home, folder or FRAMEWORK_FOLDER, "Orbivex.settings")


def write_settings(session, data, name, folder=None):
    path = os.path.join(os.path.dirname(settings_path(session, folder)), name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if callable(data):
        data(path)
    else:
        with open(path, "wb") as f:
            f.write(data)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def damaged_copies(session, folder=None):
    pattern = os.path.join(os.path.dirname(settings_path(session, folder)), "Orbivex.settings*.damaged")
    return {os.path.basename(p): read_bytes(p) for p in glob.glob(pattern)}


def start_with(e2e, files, shot_name, folder=None, editor_size=run_e2e.DEFAULT_EDITOR_SIZE):
    """A new HOME holding files (name to bytes, or to a function that makes the file at a path) in
    the settings folder, and the program started on it, its window found."""
    e2e.s.stop_app()
    e2e.s.fresh_home()
    for name, data in files.items():
        write_settings(e2e.s, data, name, folder)
    e2e.s.start_app()
    e2e.attach(editor_size, shot_name)


def quits_when_asked(e2e):
    # An interrupt quits as closing the window does: the framework saves its settings on the way out.
    e2e.s.app.send_signal(signal.SIGINT)
    try:
        e2e.s.app.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise CheckFailed("still running 20 s after it was asked to quit")
    e2e.s.stop_app()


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


def quietly_quits(e2e):
    expect_only_the_main_window(e2e)
    quits_when_asked(e2e)


def damaged_case(e2e, data, index, finish=quietly_quits):
    def check():
        start_with(e2e, {"Orbivex.settings": data}, "damaged-%d" % index)
        if os.path.exists(settings_path(e2e.s)):
            left = read_bytes(settings_path(e2e.s))
            raise CheckFailed("a settings file is still in place: %r" % left[:120])
        copies = damaged_copies(e2e.s)
        if copies != {"Orbivex.settings.damaged": data}:
            raise CheckFailed(
                "expected the file moved unchanged to Orbivex.settings.damaged, found %r" % sorted(copies)
            )
        expect_defaults(e2e)
        finish(e2e)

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


# The framework writes a value holding an element on one line when it reads the file: text, then an
# element with one inside it, crashed the program at start.
MIXED_AUDIO_SETUP = (
    DECLARATION
    + b'\n<PROPERTIES>\n  <VALUE name="audioSetup">\n    <DEVICESETUP> text\n<a><b/></a> more </DEVICESETUP>\n'
    + b"  </VALUE>\n</PROPERTIES>\n"
)


def mixed_audio_setup(e2e):
    start_with(e2e, {"Orbivex.settings": MIXED_AUDIO_SETUP}, "mixed-audio-setup")
    if damaged_copies(e2e.s):
        raise CheckFailed("a readable file was moved aside")
    expect_defaults(e2e)
    quietly_quits(e2e)


def no_file(e2e):
    start_with(e2e, {}, "no-file")
    if damaged_copies(e2e.s):
        raise CheckFailed("something was moved aside without a file")
    expect_defaults(e2e)


# The editor's own file: the framework parses its values again when it saves, at the first resize.
EDITOR_DAMAGED = (
    (
        "a value holding damaged markup",
        DECLARATION + b'<PROPERTIES><VALUE name="note" val="&lt;a&gt;&lt;?pi?&gt;text"/></PROPERTIES>',
    ),
    # Once ignored and never written again: the size was never remembered.
    (
        "one byte that is not UTF-8",
        DECLARATION + b'<PROPERTIES><VALUE name="editorWidth" val="1300\xff"/></PROPERTIES>',
    ),
)


def editor_damaged_case(e2e, data, index):
    def check():
        start_with(e2e, {"Orbivex.settings": data}, "editor-damaged-%d" % index, EDITOR_FOLDER)
        copies = damaged_copies(e2e.s, EDITOR_FOLDER)
        if copies != {"Orbivex.settings.damaged": data}:
            raise CheckFailed(
                "expected the file moved unchanged to Orbivex.settings.damaged, found %r" % sorted(copies)
            )
        # The new size reaches a new file, past the delayed write that once hung.
        e2e.resize()
        expect_only_the_main_window(e2e)
        quits_when_asked(e2e)

    return check


def make_pipe(path):
    os.mkfifo(path, 0o600)


def make_link_to_zero(path):
    os.symlink("/dev/zero", path)


def make_sparse_5gb(path):
    with open(path, "wb") as f:
        f.truncate(5 * 1000 * 1000 * 1000)


# Files that are not what they seem: a pipe blocked the program before its window appeared, a
# device was read without end, a huge file was read whole.
SPECIAL = (
    ("a pipe", make_pipe, stat.S_ISFIFO),
    ("a link to /dev/zero", make_link_to_zero, stat.S_ISLNK),
    ("a 5 GB file", make_sparse_5gb, stat.S_ISREG),
)


def special_case(e2e, folder, make, is_kind, index):
    def check():
        start_with(e2e, {"Orbivex.settings": make}, "special-%d" % index, folder)
        path = settings_path(e2e.s, folder)
        moved = os.path.join(os.path.dirname(path), "Orbivex.settings.damaged")
        if not os.path.lexists(moved) or not is_kind(os.lstat(moved).st_mode):
            raise CheckFailed("expected it moved, as it is, to Orbivex.settings.damaged")
        expect_defaults(e2e)
        quits_when_asked(e2e)
        if os.path.lexists(path) and not stat.S_ISREG(os.lstat(path).st_mode):
            raise CheckFailed("what the program wrote in its place is not a plain file")

    return check


def settings_with_state(xml):
    block = b"VC2!" + struct.pack("<I", len(xml)) + xml + b"\0"
    return (
        DECLARATION
        + b'\n<PROPERTIES>\n  <VALUE name="filterState" val="'
        + juce_base64(block)
        + b'"/>\n</PROPERTIES>\n'
    )


def state_with(manual_bpm, inner=b""):
    return (
        b'<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="'
        + manual_bpm
        + b'"/><PARAM id="useHost" value="1.0"/>'
        + inner
        + b"</PARAMETERS>"
    )


# Saved states in the framework's file, and the tempo each must give: in range, or the defaults.
STATES = (
    ("not a number", state_with(b"nan"), "120.00"),
    ("infinite", state_with(b"inf"), "300.00"),
    ("below the range", state_with(b"-5"), "20.00"),
    ("far above the range", state_with(b"1e39"), "300.00"),
    ("deep nesting", state_with(b"77", b"<a>" * 5000 + b"</a>" * 5000), "120.00"),
    ("nesting within the limit", state_with(b"77", b"<a>" * 30 + b"</a>" * 30), "77.00"),
)


def state_case(e2e, xml, bpm):
    def check():
        start_with(e2e, {"Orbivex.settings": settings_with_state(xml)}, "state-%s" % bpm)
        if damaged_copies(e2e.s):
            raise CheckFailed("a file holding a state was moved aside")
        text = e2e.copied(e2e.copy_table, "COPY TABLE")
        if ("BPM: %s" % bpm) not in text.splitlines():
            raise CheckFailed("expected BPM: %s, the program copied:\n%s" % (bpm, text))
        quits_when_asked(e2e)

    return check


def settings_with_state_count(count):
    """The good file's saved state with another byte count before its characters."""
    characters = juce_base64(saved_state("87.3")).split(b".", 1)[1]
    return (
        DECLARATION
        + b'\n<PROPERTIES>\n  <VALUE name="filterState" val="'
        + count
        + b"."
        + characters
        + b'"/>\n</PROPERTIES>\n'
    )


# The framework decodes the saved state into a block of the size its count names: these aborted the
# program before its window appeared, at every start.
STATE_SIZE = len(saved_state("87.3"))
WRONG_COUNTS = (
    ("-1", b"-1"),
    ("2^32 - 1", b"4294967295"),
    ("one larger than its text", b"%d" % (STATE_SIZE + 1)),
    ("one smaller than its text", b"%d" % (STATE_SIZE - 1)),
)


def dotfiles_path(session, name):
    return os.path.join(session.home, "dotfiles", name)


def link_to_dotfiles(e2e, name, data, relative):
    """A maker of a settings file that is a link to a file of the same bytes in ~/dotfiles."""

    def make(path):
        real = dotfiles_path(e2e.s, name)
        os.makedirs(os.path.dirname(real), exist_ok=True)
        with open(real, "wb") as f:
            f.write(data)
        os.symlink(os.path.relpath(real, os.path.dirname(path)) if relative else real, path)

    return make


def expect_still_a_link(path, real, before):
    if not os.path.islink(path):
        raise CheckFailed("the link was replaced by a %s" % ("plain file" if os.path.isfile(path) else "missing file"))
    if read_bytes(real) == before:
        raise CheckFailed("nothing was written through the link to %s" % real)


def framework_file_behind_a_link(e2e):
    # Saving on the way out writes the window's place and the plug-in's state.
    start_with(
        e2e, {"Orbivex.settings": link_to_dotfiles(e2e, "standalone.settings", GOOD, relative=False)}, "framework-link"
    )
    text = e2e.copied(e2e.copy_table, "COPY TABLE")
    if "BPM: 87.30" not in text.splitlines():
        raise CheckFailed("the linked file's saved tempo is not shown; the program copied:\n%s" % text)
    quits_when_asked(e2e)
    expect_still_a_link(settings_path(e2e.s), dotfiles_path(e2e.s, "standalone.settings"), GOOD)


def editor_file_behind_a_link(e2e):
    size = (
        DECLARATION
        + b'\n<PROPERTIES>\n  <VALUE name="editorWidth" val="1300"/>\n  <VALUE name="editorHeight" val="900"/>\n</PROPERTIES>\n'
    )
    start_with(
        e2e,
        {"Orbivex.settings": link_to_dotfiles(e2e, "editor.settings", size, relative=True)},
        "editor-link",
        EDITOR_FOLDER,
        (1300, 900),
    )
    # The new size is written 500 ms after the resize, through the link.
    e2e.resize()
    expect_still_a_link(settings_path(e2e.s, EDITOR_FOLDER), dotfiles_path(e2e.s, "editor.settings"), size)
    quits_when_asked(e2e)


def earlier_editor_file_taken_over(e2e):
    # Versions up to 0.1.11 kept the editor's size in ~/Zarnith.
    size = (
        DECLARATION
        + b'\n<PROPERTIES>\n  <VALUE name="editorWidth" val="1300"/>\n  <VALUE name="editorHeight" val="900"/>\n</PROPERTIES>\n'
    )
    start_with(e2e, {"Orbivex.settings": size}, "taken-over", "Zarnith", (1300, 900))
    if os.path.exists(os.path.join(e2e.s.home, "Zarnith")):
        raise CheckFailed("~/Zarnith is still there")
    if read_bytes(settings_path(e2e.s, EDITOR_FOLDER)) != size:
        raise CheckFailed("the earlier file did not reach %s unchanged" % EDITOR_FOLDER)
    quits_when_asked(e2e)


def earlier_editor_folder_behind_a_link(e2e):
    # ~/Zarnith a link to a folder of the user's that holds other files too: the link, the folder and
    # its files stay, and the size is read from and written to the file where it is.
    size = (
        DECLARATION
        + b'\n<PROPERTIES>\n  <VALUE name="editorWidth" val="1300"/>\n  <VALUE name="editorHeight" val="900"/>\n</PROPERTIES>\n'
    )
    e2e.s.stop_app()
    e2e.s.fresh_home()
    real = os.path.join(e2e.s.home, "sync", "Zarnith")
    os.makedirs(real)
    with open(os.path.join(real, "Orbivex.settings"), "wb") as f:
        f.write(size)
    with open(os.path.join(real, "notes.txt"), "wb") as f:
        f.write(b"other")
    os.symlink(real, os.path.join(e2e.s.home, "Zarnith"))
    e2e.s.start_app()
    e2e.attach((1300, 900), "taken-over-behind-a-link")
    link = os.path.join(e2e.s.home, "Zarnith")
    if not os.path.islink(link) or read_bytes(os.path.join(link, "notes.txt")) != b"other":
        raise CheckFailed("~/Zarnith or the other file in it is gone")
    e2e.resize()
    expect_still_a_link(settings_path(e2e.s, EDITOR_FOLDER), os.path.join(real, "Orbivex.settings"), size)
    quits_when_asked(e2e)


def settings_cases(e2e):
    for index, (what, data) in enumerate(DAMAGED):
        e2e.check("damaged: %s" % what, damaged_case(e2e, data, index))
    e2e.check("a second damaged file keeps the first", lambda: second_damaged_file(e2e))
    e2e.check("a good file is read and left alone", lambda: good_file(e2e))
    e2e.check("no file gives the defaults", lambda: no_file(e2e))
    e2e.check("an audio set-up holding text, then an element in another, is read", lambda: mixed_audio_setup(e2e))
    for index, (what, data) in enumerate(EDITOR_DAMAGED):
        e2e.check("editor's file damaged: %s" % what, editor_damaged_case(e2e, data, index))
    for index, (folder, whose) in enumerate(((FRAMEWORK_FOLDER, "framework's"), (EDITOR_FOLDER, "editor's"))):
        for kind, (what, make, is_kind) in enumerate(SPECIAL):
            e2e.check(
                "%s file is %s" % (whose, what), special_case(e2e, folder, make, is_kind, index * len(SPECIAL) + kind)
            )
    for what, xml, bpm in STATES:
        e2e.check("saved state %s gives %s BPM" % (what, bpm), state_case(e2e, xml, bpm))
    for index, (what, count) in enumerate(WRONG_COUNTS):
        e2e.check(
            "saved state's byte count %s: moved aside" % what,
            damaged_case(e2e, settings_with_state_count(count), 100 + index),
        )
    e2e.check("the framework's file as a link is written through it", lambda: framework_file_behind_a_link(e2e))
    e2e.check("the editor's file as a link is written through it", lambda: editor_file_behind_a_link(e2e))
    e2e.check("the editor's file in ~/Zarnith is taken over with its size", lambda: earlier_editor_file_taken_over(e2e))
    e2e.check("a linked ~/Zarnith and its other files stay", lambda: earlier_editor_folder_behind_a_link(e2e))


if __name__ == "__main__":
    sys.exit(run_e2e.run(__doc__.splitlines()[0], "settings-guard", settings_cases))
