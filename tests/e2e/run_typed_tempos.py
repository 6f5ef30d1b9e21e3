#!/usr/bin/env python3
"""Texts typed into the standalone Orbivex's MANUAL BPM box, one row each, driven only through X.

Each row types a text, presses Return and copies the table: the copied text must be the table of
the row's tempo, whose rows are worked out here by the table's own rules. A text that is no number
keeps the tempo before it. A program that stops answering fails its row (every X step has its own
time limit) and is started afresh for the next one.

Usage: run_typed_tempos.py STANDALONE --render ORBIVEX_RENDER [--out DIR]
"""

import sys

import run_e2e
from run_e2e import CheckFailed

# (typed text, the tempo then in force), in order: a text without a tempo keeps the one before.
ROWS = (
    ("98.5", 98.5),
    ("nan", 98.5),
    ("NaN", 98.5),
    ("-nan", 98.5),
    ("abc", 98.5),
    ("0x20", 98.5),
    ("1.2e4294967298", 300.0),
    ("0" * 60 + "1.2e2", 120.0),
    ("1e-4294967298", 20.0),
    (" 142.37 ", 142.37),
    ("", 142.37),
    ("87.3", 87.3),
)


def quarter_row(bpm):
    """The 1/4 row of the table at bpm: a whole note of four beats, straight, dotted and triplet."""
    ms = 60000.0 / bpm * 4.0 / 4.0

    def cell(length):
        return "%.2f ms / %.2f Hz" % (length, 1000.0 / length)

    return "\t".join(
        ("1/4 (1 Beat)", cell(ms), cell(ms * 1.5), cell(ms * 0.6666666666666666), "%.4f s" % (ms / 1000.0))
    )


class TypedTempos:
    def __init__(self, e2e):
        self.e2e = e2e
        self.ready = False
        self.switch_off_host = False

    def prepare(self):
        """A fresh program with the host tempo switched off, so the box takes typing."""
        e2e = self.e2e
        e2e.s.stop_app()
        e2e.s.fresh_home()
        e2e.s.start_app()
        e2e.attach(run_e2e.DEFAULT_EDITOR_SIZE, "typed-start")
        self.switch_off_host = True
        self.ready = True

    def row(self, typed, tempo, previous):
        def check():
            if not self.ready or not self.e2e.s.app_running():
                self.prepare()
                if previous is not None:
                    self.type_tempo("%.2f" % previous)
            self.ready = False  # until this row has passed
            self.type_tempo(typed)
            text = self.e2e.copied(self.e2e.copy_table, "COPY TABLE after typing %r" % typed)
            lines = text.splitlines()
            expected = ("BPM: %.2f" % tempo, quarter_row(tempo))
            missing = [line for line in expected if line not in lines]
            if missing:
                raise CheckFailed(
                    "after typing %r the table is not that of %.2f BPM; missing %r in:\n%s"
                    % (typed, tempo, missing, text)
                )
            self.ready = True

        return check

    def type_tempo(self, typed):
        # The first text after a start switches the host tempo off, so the box takes typing.
        self.e2e.type_manual_tempo(typed, switch_off_host=self.switch_off_host)
        self.switch_off_host = False


def typed_cases(e2e):
    typed = TypedTempos(e2e)
    last_good = None
    for text, tempo in ROWS:
        e2e.check("typed %r gives %.2f BPM" % (text[:24], tempo), typed.row(text, tempo, last_good))
        if e2e.results[-1][1] == "PASS":
            last_good = tempo


if __name__ == "__main__":
    sys.exit(run_e2e.run(__doc__.splitlines()[0], "typed-tempos", typed_cases))
