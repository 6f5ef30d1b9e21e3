#!/usr/bin/python3
"""Cuts the product's two faces from Debian's DejaVu Sans (fonts-dejavu-core).

The faces keep only the characters the product can draw: every text in the sources of the editor,
the tables and the facts catalogue, all of Latin-1's letters and punctuation (which is also all a
user can type into the tempo box), and the ellipsis the framework puts at the end of a text cut
short. Outlines, hinting, the kern table and the layout tables stay as they are for those
characters, so the text draws exactly as with the whole face; the faces are renamed, as the fonts'
licence asks of a modified copy.

    cut-faces.py <out dir>                 writes OrbivexSans.ttf, OrbivexSans-Bold.ttf, cut-from.txt
    cut-faces.py --check <committed dir>   fails unless the committed files are what it cuts now

The same inputs give the same bytes. A check on a machine whose DejaVu Sans or fontTools differs
from the ones recorded in cut-from.txt cannot expect those bytes, and is skipped (exit 77).
"""

import hashlib
import io
import pathlib
import sys

from fontTools import subset, version as fonttools_version
from fontTools.ttLib import TTFont

SKIPPED = 77
SOURCE_DIR = pathlib.Path("/usr/share/fonts/truetype/dejavu")
REPO = pathlib.Path(__file__).resolve().parents[2]

# The sources whose texts are drawn: the editor and its tables, the tables' texts, the catalogue.
TEXT_SOURCES = ["editor", "core", "facts"]

FACES = [
    # (source file, file written, full name, PostScript name)
    ("DejaVuSans.ttf", "OrbivexSans.ttf", "Orbivex Sans", "OrbivexSans"),
    ("DejaVuSans-Bold.ttf", "OrbivexSans-Bold.ttf", "Orbivex Sans Bold", "OrbivexSans-Bold"),
]

FAMILY = "Orbivex Sans"
RECORD = "cut-from.txt"

# Printable Latin-1, and the framework's ellipsis (U+2026), which JUCE 8 draws in the text's own face.
FIXED_CHARACTERS = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | {0x2026}


def unescape(body):
    """The bytes of a C++ string or character literal's body."""
    out = bytearray()
    i = 0
    simple = {"n": 10, "t": 9, "r": 13, "0": 0, "\\": 92, "'": 39, '"': 34, "?": 63, "a": 7, "b": 8, "f": 12, "v": 11}

    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            j = i + 2
            while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(body[i + 2 : j], 16) & 0xFF)
            i = j
        elif e in "01234567":
            j = i + 1
            while j < len(body) and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(int(body[i + 1 : j], 8) & 0xFF)
            i = j
        elif e in "uU":
            length = 4 if e == "u" else 8
            out += chr(int(body[i + 2 : i + 2 + length], 16)).encode("utf-8")
            i += 2 + length
        else:
            out.append(simple[e])
            i += 2

    return bytes(out)


def literals(source):
    """Every string and character literal of a C++ source, comments skipped."""
    i = 0
    n = len(source)

    while i < n:
        c = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            i = source.find("*/", i + 2) + 2
        elif c == '"' or (c == "'" and not (i > 0 and source[i - 1].isalnum())):
            # An apostrophe after a digit or letter is a digit separator (1'000), not a literal.
            j = i + 1
            while source[j] != c:
                j += 2 if source[j] == "\\" else 1
            yield source[i + 1 : j]
            i = j + 1
        else:
            i += 1


def drawn_characters():
    characters = set(FIXED_CHARACTERS)

    for folder in TEXT_SOURCES:
        for path in sorted((REPO / folder).glob("*.[ch]*")):
            for body in literals(path.read_text(encoding="utf-8")):
                text = unescape(body).decode("utf-8")
                characters.update(ord(ch) for ch in text if ord(ch) >= 0x20)

    return characters


def cut(source_path, characters, full_name, postscript_name):
    # The original timestamps and bounds, so the same inputs always give the same bytes.
    font = TTFont(source_path, recalcBBoxes=False, recalcTimestamp=False)
    missing = sorted(c for c in characters if c not in font.getBestCmap() and not 0xA0 <= c <= 0xFF)

    if missing:
        raise SystemExit(f"{source_path.name} has no glyph for {', '.join(f'U+{c:04X}' for c in missing)}")

    options = subset.Options()
    options.layout_features = subset.Options._layout_features_default + ["kern"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.legacy_kern = True
    options.legacy_cmap = True
    options.hinting = True
    options.prune_unicode_ranges = False
    options.drop_tables = options.drop_tables + ["FFTM", "MATH"]

    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)

    # A modified copy may not go by the original's names; the notices and the licence stay as they are.
    renamed = {1: FAMILY, 3: full_name, 4: full_name, 6: postscript_name, 16: FAMILY}

    for record in font["name"].names:
        if record.nameID in renamed:
            record.string = renamed[record.nameID]

    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def digest(data):
    return hashlib.sha256(data).hexdigest()


def made_now():
    characters = drawn_characters()
    files = {}
    record = [f"fontTools {fonttools_version}"]

    for source, target, full_name, postscript_name in FACES:
        source_path = SOURCE_DIR / source
        record.append(f"{source} {digest(source_path.read_bytes())}")
        files[target] = cut(source_path, characters, full_name, postscript_name)

    files[RECORD] = ("\n".join(record) + "\n").encode()
    return files


def check(committed_dir):
    recorded = (committed_dir / RECORD).read_text().splitlines()
    files = made_now()
    now = files[RECORD].decode().splitlines()

    if now != recorded:
        print(
            f"skipped: the faces were cut from other inputs than this machine has ({RECORD}: {recorded}; here: {now})"
        )
        return SKIPPED

    stale = [name for name, data in files.items() if (committed_dir / name).read_bytes() != data]

    if stale:
        print(
            f"{committed_dir} is out of date: {', '.join(stale)} differ from what tools/fonts/cut-faces.py cuts now.",
            file=sys.stderr,
        )
        print(
            "Cut them again with 'cmake --build <build> --target orbivex-fonts-update' and commit the result.",
            file=sys.stderr,
        )
        return 1

    print("the committed faces are what the generator cuts")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        return check(pathlib.Path(argv[2]))

    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2

    out_dir = pathlib.Path(argv[1])
    out_dir.mkdir(parents=True, exist_ok=True)

    for name, data in made_now().items():
        (out_dir / name).write_bytes(data)
        print(f"{out_dir / name}: {len(data)} bytes")

    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
