#!/usr/bin/env python3
"""The Windows setup program under Wine, as a user meets it, in a new Wine prefix of the test's own.

run_installer_wine.py <setup.exe> --version 0.1.11 --previous <an earlier version's setup.exe>
    --previous-version 0.0.1 --payload <what stage.sh put in the setup program>
    --host-tests <OrbivexHostTests.exe> --session <wine-session state> --new-prefix <untouched prefix>
    --out DIR

A silent install puts every file where it belongs and registers the uninstaller in the 64-bit
registry, and nothing else; the program starts from its Start-menu entry and shows its window; the
installed bundle passes the host test; a silent uninstall leaves the prefix as it was before, but for
the user's settings, which stay as they were; an install over an earlier version's replaces it, with
one registration. The prefix is a copy of the Wine session's untouched one, on the session's X server.
"""

import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

# The source tree gets no compiled copies of the modules imported from it.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import check_pe  # noqa: E402
import run_e2e  # noqa: E402
from run_e2e import CheckFailed  # noqa: E402

# Where things belong, written out by hand rather than taken from the setup program.
PROGRAM_FOLDER = "C:\\Program Files\\Zarnith\\Orbivex"
# Where a user put the earlier version, and where its upgrade must go too.
CHOSEN_FOLDER = "C:\\Apps\\Orbivex"
BUNDLE = "C:\\Program Files\\Common Files\\VST3\\Orbivex.vst3"
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Orbivex.lnk"
UNINSTALL_KEYS = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
UNINSTALL_KEY = UNINSTALL_KEYS + "\\Orbivex"
# The same key seen by 32-bit programs; nothing of ours belongs there.
UNINSTALL_KEYS_32 = "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
SESSION_MANAGER = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager"
SETTINGS = ("Zarnith\\Orbivex.settings", "Orbivex\\Orbivex.settings")

# What Wine itself changes in its registry as it starts: the display, devices and network cards.
# (It also carries out the renames and deletions left for the next start; see registry_changes.)
WINE_OWN_KEYS = re.compile(
    r"^HKLM\\(System\\CurrentControlSet\\(Enum|Control\\Class|Control\\Video)\\"
    r"|Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\b)",
    re.IGNORECASE,
)


# ---------------------------------------------------------------------------------------------------
# The prefix: its files and registry as Windows names them


class Prefix:
    def __init__(self, untouched, path, display, log):
        shutil.rmtree(path, ignore_errors=True)
        subprocess.run(["cp", "-a", untouched, path], check=True)
        self.path = path
        self.log = log
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
        # winemenubuilder would copy every Start-menu entry into the menus of the machine's own user.
        self.env.update(
            WINEPREFIX=path,
            DISPLAY=display,
            WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
        )

    def run(self, *command, timeout=180, wait_for_all=False):
        """Runs a Windows program to its end, then stops Wine, which writes the registry to disk as it
        stops; the program's exit code. With wait_for_all, Wine stops by itself, two seconds after
        the last of the programs this one started, rather than when this one ends."""
        with open(self.log, "ab") as log:
            log.write(("\n$ wine %s\n" % " ".join(command)).encode())
            log.flush()
            result = subprocess.run(
                ["wine", *command],
                env=self.env,
                stdout=log,
                stderr=log,
                timeout=timeout,
                preexec_fn=run_e2e.die_with_parent,
            )
        if not wait_for_all:
            self.stop()
        self.wait(timeout)
        return result.returncode

    def wait(self, timeout=60):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL, timeout=30)

    def unix(self, windows_path):
        drive, _, rest = windows_path.partition(":")
        if drive.upper() != "C":
            raise CheckFailed("%s is not on drive C:" % windows_path)
        return os.path.join(self.path, "drive_c", *[part for part in rest.split("\\") if part])

    def appdata(self):
        """%APPDATA% of the prefix's user."""
        users = os.path.join(self.path, "drive_c", "users")
        names = [
            name
            for name in os.listdir(users)
            if name != "Public" and os.path.isdir(os.path.join(users, name, "AppData"))
        ]
        if len(names) != 1:
            raise CheckFailed("not one user in the Wine prefix: %s" % names)
        return "C:\\users\\%s\\AppData\\Roaming" % names[0]

    def files(self):
        """Every file and folder on C:, by its Windows path, less the temporary folders: an
        uninstaller runs from a copy of itself there, which Windows deletes at the next start."""
        root = os.path.join(self.path, "drive_c")
        found = set()
        for folder, subfolders, names in os.walk(root):
            relative = os.path.relpath(folder, root)
            parts = [] if relative == "." else relative.split(os.sep)
            subfolders[:] = [s for s in subfolders if not is_temporary(parts + [s])]
            for name in subfolders + names:
                found.add("C:\\" + "\\".join(parts + [name]))
        return found

    def registry(self):
        """{key: {value name: value}} of both hives, keys by their Windows names."""
        keys = {}
        for hive, root in (("system.reg", "HKLM"), ("user.reg", "HKCU")):
            keys.update(read_hive(os.path.join(self.path, hive), root))
        return keys


def is_temporary(parts):
    lowered = [part.lower() for part in parts]
    return lowered in (["windows", "temp"],) or (len(lowered) == 3 and lowered[0] == "users" and lowered[2] == "temp")


def read_hive(path, root):
    with open(path, encoding="utf-8", errors="replace") as f:
        # Long values go on over several lines, each but the last ending in a backslash.
        text = re.sub(r"\\\n\s*", "", f.read())
    keys = {}
    values = None
    for line in text.splitlines():
        if line.startswith("["):
            name = re.match(r"\[(.*)\](?: \d+)?$", line).group(1).replace("\\\\", "\\")
            values = keys.setdefault(root + "\\" + name, {})
        elif values is not None:
            match = re.match(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$', line)
            if match:
                name = "" if match.group(1) == "@" else unescape(match.group(1)[1:-1])
                values[name] = decode_value(match.group(2))
    # Wine leaves out a key that has no values of its own but has subkeys.
    for name in list(keys):
        while "\\" in name:
            name = name.rsplit("\\", 1)[0]
            keys.setdefault(name, {})
    return keys


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "0": "\0"}.get(m.group(1), m.group(1)), text)


def decode_value(text):
    # Strings, and strings of other types (str(7): a list of strings, separated by zeros).
    text = re.sub(r'^str\(\d+\):(?=")', "", text)
    if text.startswith('"') and text.endswith('"'):
        return unescape(text[1:-1])
    if text.startswith("dword:"):
        return int(text[6:], 16)
    return text


def lookup(registry, key):
    """A key's values, its name compared as Windows does, without regard to case."""
    for name, values in registry.items():
        if name.lower() == key.lower():
            return values
    return None


def registry_changes(before, after):
    """The keys added, removed or changed between two readings, less what Wine changes itself."""
    lowered_before = {k.lower(): v for k, v in before.items()}
    lowered_after = {k.lower(): v for k, v in after.items()}
    names = {k.lower(): k for k in list(before) + list(after)}
    changes = {}
    for lowered, name in sorted(names.items()):
        if WINE_OWN_KEYS.match(name):
            continue
        old, new = lowered_before.get(lowered), lowered_after.get(lowered)
        if lowered == SESSION_MANAGER.lower() and old and new:
            # An uninstaller leaves the copy of itself it ran from in the temporary folder, for
            # deletion at the next start; Wine deletes it as it starts.
            old, new = ({k: v for k, v in values.items() if not is_pending_temporary(k, v)} for values in (old, new))
        if old != new:
            changes[name] = (old, new)
    return changes


def is_pending_temporary(name, value):
    if name != "PendingFileRenameOperations":
        return False
    paths = [path for path in value.split("\0") if path]
    return all("\\temp\\" in path.lower() for path in paths)


def shortcut_target(path):
    """The target and the working folder a shell link names: its LinkInfo's local path, and the
    working-folder text of its string data."""
    data = open(path, "rb").read()
    if data[:4] != b"\x4c\x00\x00\x00":
        raise CheckFailed("%s is not a shell link" % path)
    flags = struct.unpack_from("<I", data, 20)[0]
    at = 76
    if flags & 0x1:  # a target ID list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if not flags & 0x2:
        raise CheckFailed("the shortcut names no local path")
    info_size, info_header = struct.unpack_from("<II", data, at)
    local_path_at = struct.unpack_from("<I", data, at + 16)[0]
    if info_header >= 0x24:
        unicode_at = struct.unpack_from("<I", data, at + 28)[0]
        end = data.index(b"\0\0", at + unicode_at)
        end += (end - at - unicode_at) % 2
        target = data[at + unicode_at : end].decode("utf-16-le")
    else:
        target = data[at + local_path_at : data.index(b"\0", at + local_path_at)].decode("latin-1")
    at += info_size

    working = None
    unicode = flags & 0x80
    # NAME, RELATIVE_PATH, WORKING_DIR, ARGUMENTS, ICON_LOCATION, in this order, each if flagged
    for bit in (0x4, 0x8, 0x10, 0x20, 0x40):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            size = count * (2 if unicode else 1)
            text = data[at + 2 : at + 2 + size].decode("utf-16-le" if unicode else "latin-1")
            at += 2 + size
            if bit == 0x10:
                # Wine counts the terminating zero too
                working = text.rstrip("\0")
    return target, working


# ---------------------------------------------------------------------------------------------------
# The checks


class WindowsProgram(run_e2e.Session):
    """A program of the prefix on the Wine session's X server, in the given working folder."""

    def __init__(self, prefix, program, working, out_dir):
        super().__init__(program, out_dir)
        self.prefix = prefix
        self.working = working

    def start_x(self):
        self.display = self.prefix.env["DISPLAY"]
        self.env = self.prefix.env

    def start_app(self):
        self.app_log = open(self.prefix.log, "ab")
        self.app = subprocess.Popen(
            ["wine", self.standalone],
            cwd=self.working and self.prefix.unix(self.working),
            env=self.env,
            stdout=self.app_log,
            stderr=self.app_log,
            preexec_fn=run_e2e.die_with_parent,
        )

    def window_picture(self, window):
        """The window as it is on the screen, a binary PPM."""
        x, y, w, h = self.geometry(window)
        return self.run(
            "import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "ppm:-", timeout=30
        ).stdout


def differing_rows(a, b):
    """How many rows of pixels differ between two pictures of a window."""
    a, b = run_e2e.Screenshot(a), run_e2e.Screenshot(b)
    if (a.width, a.height) != (b.width, b.height):
        return a.height
    row = 3 * a.width
    return sum(1 for at in range(0, len(a.pixels), row) if a.pixels[at : at + row] != b.pixels[at : at + row])


class InstallerTest:
    def __init__(self, args, prefix, out_dir):
        self.args = args
        self.prefix = prefix
        self.out_dir = out_dir
        self.payload = payload_files(args.payload)
        self.files_before = None
        self.registry_before = None
        self.installed = None
        self.installed_keys = None
        self.folder = PROGRAM_FOLDER
        self.results = []

    def check(self, name, function):
        started = time.monotonic()
        try:
            function()
            self.results.append((name, "PASS"))
            print("PASS  %s (%.1f s)" % (name, time.monotonic() - started))
        except (CheckFailed, OSError, subprocess.SubprocessError) as failure:
            self.results.append((name, "FAIL"))
            print("FAIL  %s\n      %s" % (name, str(failure).replace("\n", "\n      ")))

    def expected_files(self):
        """The installed files: the payload's, the uninstaller and the Start-menu entry."""
        expected = {}
        for relative, source in self.payload.items():
            if relative.startswith("Orbivex.vst3\\"):
                expected[BUNDLE + relative[len("Orbivex.vst3") :]] = source
            else:
                expected[self.folder + "\\" + relative] = source
        expected[self.folder + "\\Uninstall.exe"] = None
        expected[SHORTCUT] = None
        return expected

    def take_baseline(self):
        """What the prefix holds before an installation, to which an uninstall must bring it back."""
        self.files_before = self.prefix.files()
        self.registry_before = self.prefix.registry()

    def install(self, setup, *options):
        code = self.prefix.run(setup, "/S", *options)
        if code != 0:
            raise CheckFailed("%s /S ended with %d" % (os.path.basename(setup), code))

    # a silent install --------------------------------------------------------------------------

    def silent_install(self):
        self.take_baseline()
        self.install(self.args.setup)
        self.expect_installation(self.args.version)

    def expect_installation(self, version):
        expected = self.expected_files()
        added = self.prefix.files() - self.files_before
        added_files = {path for path in added if os.path.isfile(self.prefix.unix(path))}
        problems = []
        for path in sorted(set(expected) - added_files):
            problems.append("missing: %s" % path)
        for path in sorted(added_files - set(expected)):
            problems.append("installed where nothing belongs: %s" % path)
        for path, source in sorted(expected.items()):
            if source and path in added_files and not same_bytes(source, self.prefix.unix(path)):
                problems.append("not the build's file: %s" % path)
        if problems:
            raise CheckFailed("\n".join(problems))
        self.installed = sorted(added)
        print("installed:\n    " + "\n    ".join(self.installed))

        target, working = shortcut_target(self.prefix.unix(SHORTCUT))
        program = self.folder + "\\Orbivex.exe"
        if target.lower() != program.lower() or (working or "").lower() != self.folder.lower():
            raise CheckFailed("the Start-menu entry starts %r in %r, not %s in its folder" % (target, working, program))

        uninstaller = self.prefix.unix(self.folder + "\\Uninstall.exe")
        file_version, _, strings = check_pe.version_strings(check_pe.extract(uninstaller, check_pe.RT_VERSION))
        if file_version != windows_version(version) or strings.get("ProductName") != "Orbivex":
            raise CheckFailed(
                "the uninstaller is version %s of %s, not %s of Orbivex"
                % (file_version, strings.get("ProductName"), version)
            )

        self.expect_registration(version, expected)

    def expect_registration(self, version, expected):
        registry = self.prefix.registry()
        changes = registry_changes(self.registry_before, registry)
        if list(changes) != [UNINSTALL_KEY]:
            raise CheckFailed("registry keys changed: %s, not %s alone" % (", ".join(changes) or "none", UNINSTALL_KEY))
        self.installed_keys = list(changes)
        values = lookup(registry, UNINSTALL_KEY)
        print(
            "registered %s:\n    %s"
            % (UNINSTALL_KEY, "\n    ".join("%s = %r" % item for item in sorted(values.items())))
        )

        wanted = {
            "DisplayName": "Orbivex",
            "Publisher": "Zarnith",
            "DisplayVersion": version,
            "DisplayIcon": self.folder + "\\Orbivex.exe,0",
            "InstallLocation": self.folder,
            "UninstallString": '"%s\\Uninstall.exe"' % self.folder,
            "QuietUninstallString": '"%s\\Uninstall.exe" /S' % self.folder,
            "NoModify": 1,
            "NoRepair": 1,
        }
        problems = [
            "%s is %r, not %r" % (name, values.get(name), value)
            for name, value in wanted.items()
            if values.get(name) != value
        ]
        size = sum(os.path.getsize(self.prefix.unix(path)) for path in expected) / 1024
        estimated = values.get("EstimatedSize")
        if not isinstance(estimated, int) or abs(estimated - size) > 0.01 * size:
            problems.append("EstimatedSize is %r KiB, the installed files take %.0f" % (estimated, size))

        # Apps & features lists every key under both views: there must be one entry of ours.
        ours = [
            name
            for name, entry in registry.items()
            if any(name.lower().startswith(k.lower() + "\\") for k in (UNINSTALL_KEYS, UNINSTALL_KEYS_32))
            and entry.get("DisplayName") == "Orbivex"
        ]
        if len(ours) != 1:
            problems.append("registered %d times: %s" % (len(ours), ", ".join(ours)))
        if problems:
            raise CheckFailed("\n".join(problems))

    # the program and the bundle ----------------------------------------------------------------

    def program_window(self):
        target, working = shortcut_target(self.prefix.unix(SHORTCUT))
        session = WindowsProgram(self.prefix, target, working, self.out_dir)
        try:
            session.start_x()
            session.start_app()
            e2e = run_e2e.EndToEnd(session, None)
            e2e.window = session.find_window("Orbivex", timeout=60)
            e2e.wait_for_editor(run_e2e.DEFAULT_EDITOR_SIZE, "installed-program")
        finally:
            session.cleanup()
            self.prefix.stop()
            self.prefix.wait()

    def host_test(self):
        code = self.prefix.run(self.args.host_tests, BUNDLE, "--gtest_brief=1")
        with open(self.prefix.log, errors="replace") as log:
            print(log.read().rsplit("$ wine", 1)[-1])
        if code != 0:
            raise CheckFailed("OrbivexHostTests on the installed %s ended with %d" % (BUNDLE, code))

    # uninstall and upgrade ---------------------------------------------------------------------

    def silent_uninstall(self):
        """Takes away what the install added, and nothing else: neither the user's settings nor what
        running the program made (Wine's record of the audio devices)."""
        appdata = self.prefix.appdata()
        settings = {}
        for name in SETTINGS:
            path = self.prefix.unix(appdata + "\\" + name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if not os.path.exists(path):
                with open(path, "w") as f:
                    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES/>\n')
            settings[path] = open(path, "rb").read()
        files_then = self.prefix.files()
        registry_then = self.prefix.registry()

        uninstall = (lookup(registry_then, UNINSTALL_KEY) or {}).get("QuietUninstallString", "")
        match = re.match(r'^"([^"]+)" (.*)$', uninstall)
        if not match:
            raise CheckFailed("QuietUninstallString is %r" % uninstall)
        # It runs from a copy of itself, which deletes the original: the program started ends at once.
        code = self.prefix.run(match.group(1), *match.group(2).split(), wait_for_all=True)
        if code != 0:
            raise CheckFailed("the uninstaller ended with %d" % code)

        problems = []
        files = self.prefix.files()
        problems += ["left behind: %s" % path for path in sorted(set(self.installed) & files)]
        problems += ["made by the uninstaller: %s" % path for path in sorted(files - files_then)]
        problems += [
            "removed, though not installed: %s" % path for path in sorted(files_then - files - set(self.installed))
        ]
        for path, data in settings.items():
            if not os.path.exists(path) or open(path, "rb").read() != data:
                problems.append("the user's settings are gone or changed: %s" % path)

        registry = self.prefix.registry()
        for name in registry_changes(registry_then, registry):
            if name not in self.installed_keys:
                problems.append("registry key changed by the uninstaller: %s" % name)
        for name in self.installed_keys:
            if lookup(registry, name) != lookup(self.registry_before, name):
                problems.append("registry key left behind: %s" % name)
        if problems:
            raise CheckFailed("\n".join(problems))
        print(
            "after the uninstall: none of the %d installed files and folders, no %s; the settings kept:\n    %s"
            % (
                len(self.installed),
                ", ".join(self.installed_keys),
                "\n    ".join(sorted(appdata + "\\" + name for name in SETTINGS)),
            )
        )

    def upgrade(self):
        """The earlier version in a folder of the user's choosing; this one, through its pages with
        what they propose, goes into the same folder."""
        self.take_baseline()
        self.install(self.args.previous, "/D=" + CHOSEN_FOLDER)
        registered = lookup(self.prefix.registry(), UNINSTALL_KEY) or {}
        found = registered.get("DisplayVersion"), registered.get("InstallLocation")
        if found != (self.args.previous_version, CHOSEN_FOLDER):
            raise CheckFailed("the earlier version registered as %r in %r" % found)
        self.folder = CHOSEN_FOLDER

        # What an earlier build left: other binaries, and a file its bundle had that this one has not.
        for path in (CHOSEN_FOLDER + "\\Orbivex.exe", BUNDLE + "\\Contents\\x86_64-win\\Orbivex.vst3"):
            with open(self.prefix.unix(path), "ab") as f:
                f.write(b"an earlier build")
        stale = self.prefix.unix(BUNDLE + "\\Contents\\Resources\\moduleinfo.json")
        os.makedirs(os.path.dirname(stale), exist_ok=True)
        with open(stale, "w") as f:
            f.write("{}\n")

        self.through_the_pages(self.args.setup, self.args.version)
        self.expect_installation(self.args.version)

    def through_the_pages(self, setup, version):
        """Runs the setup program as a user does, pressing Enter on each page it shows, and keeps a
        picture of every page. A page counts once it holds still (but for a blinking caret) and
        differs from the one before; Enter on the progress page, which may hold still too, does
        nothing."""
        session = WindowsProgram(self.prefix, setup, None, self.out_dir)
        pages = []
        try:
            session.start_x()
            session.start_app()
            window = session.find_window("%s Setup" % re.escape("Orbivex " + version), timeout=60)
            last, last_page, pressed = None, None, 0.0
            deadline = time.monotonic() + 90
            while session.app_running():
                if time.monotonic() > deadline:
                    raise CheckFailed("the setup program did not finish; %d pages seen" % len(pages))
                try:
                    picture = session.window_picture(window)
                except CheckFailed:
                    time.sleep(0.1)  # the window has just gone
                    continue
                still = last is not None and differing_rows(picture, last) < 20
                new = last_page is None or differing_rows(picture, last_page) >= 20
                if still and (new or time.monotonic() - pressed > 3):
                    if new:
                        pages.append(picture)
                    last_page = picture
                    session.keys("Return")
                    pressed = time.monotonic()
                last = picture
                time.sleep(0.1)
            code = session.app.returncode
        finally:
            session.cleanup()
            self.prefix.stop()
            self.prefix.wait()
        if code != 0:
            raise CheckFailed("the setup program ended with %d after %d pages" % (code, len(pages)))

        # All pages side by side in one picture.
        files = []
        for number, picture in enumerate(pages, 1):
            files.append(os.path.join(self.out_dir, "setup-page-%d.ppm" % number))
            with open(files[-1], "wb") as f:
                f.write(picture)
        montage = os.path.join(self.out_dir, "setup-pages.png")
        subprocess.run(
            ["montage", *files, "-tile", "3x", "-geometry", "+6+6", "-background", "#202020", montage],
            check=True,
            timeout=60,
        )
        for name in files:
            os.remove(name)
        print("the setup program's %d pages: %s" % (len(pages), montage))


def payload_files(folder):
    files = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            files[os.path.relpath(path, folder).replace(os.sep, "\\")] = path
    return files


def same_bytes(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def windows_version(version):
    parts = version.split(".")
    return ".".join(parts + ["0"] * (4 - len(parts)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("setup")
    parser.add_argument("--version", required=True)
    parser.add_argument("--previous", required=True)
    parser.add_argument("--previous-version", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--host-tests", required=True)
    parser.add_argument("--session", required=True)
    parser.add_argument("--new-prefix", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    out_dir = os.path.abspath(args.out)
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    with open(args.session) as f:
        display = ":" + f.read().split()[0]

    def stop_on_signal(signum, _frame):
        raise SystemExit(128 + signum)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop_on_signal)

    prefix = Prefix(args.new_prefix, os.path.join(out_dir, "prefix"), display, os.path.join(out_dir, "wine.log"))
    test = InstallerTest(args, prefix, out_dir)
    steps = (
        ("a silent install into a new prefix puts every file where it belongs and registers it", test.silent_install),
        ("the Start-menu entry starts the program, which shows its window", test.program_window),
        ("the installed bundle passes the host test", test.host_test),
        ("a silent uninstall leaves nothing behind but the user's settings", test.silent_uninstall),
        ("an install through the pages over an earlier version replaces it, with one registration", test.upgrade),
    )
    try:
        for name, step in steps:
            test.check(name, step)
            if test.results[-1][1] == "FAIL":
                break
    finally:
        prefix.stop()

    failed = [r for r in test.results if r[1] == "FAIL"]
    print(
        "%d checks, %d failed; the Wine prefix, its log and the screenshots are in %s"
        % (len(test.results), len(failed), out_dir)
    )
    if not failed:
        # a copy of a whole Wine prefix: kept only for looking into a failure
        shutil.rmtree(prefix.path, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
