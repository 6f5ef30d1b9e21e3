#!/usr/bin/env python3
"""Saved LV2 states, good and damaged, loaded by a real LV2 host: jalv on a private dummy JACK server.

A host keeps the plug-in's state as the framework's base-64 text, "<byte count>.<characters>", in
its session or preset files; each case here is such a state directory (manifest.ttl and
state.ttl), loaded with `jalv.gtk3 -l`. jalv must live, and the values the plug-in reports to it
(`-d` prints every message between the plug-in and its editor) must be the state's or the
defaults: a fresh instance, the state an earlier build saved, and that state with its byte count
made -1, 2^32-1, larger and smaller than its text.

Usage: run_lv2_states.py BUNDLE --render ORBIVEX_RENDER [--out DIR]
"""

import os
import re
import sys
import time

import run_e2e
from run_e2e import CheckFailed
from run_lv2_editor import URI, JalvSession

STATES_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host", "states")

DEFAULTS = {"manualBpm": 120.0, "useHost": True}
SAVED = {"manualBpm": 97.25, "useHost": False}

STATE_TTL = """@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<>
\ta pset:Preset ;
\tlv2:appliesTo <%s> ;
\tstate:state [
\t\t<%s:StateString> "%s"
\t] .
"""

MANIFEST_TTL = """@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .

<state.ttl>
\ta pset:Preset ;
\tlv2:appliesTo <%s> ;
\trdfs:seeAlso <state.ttl> .
"""

# One patch:Set in jalv's dump: the property's last name and its value, a Turtle literal.
REPORTED = re.compile(r"a patch:Set ;\s*patch:property <%s:(\w+)> ;\s*patch:value ([^\s;]+)" % re.escape(URI))


def earlier_builds_state():
    """The state text of the session an earlier build saved, with its byte count and characters."""
    with open(os.path.join(STATES_DIR, "orbivex-0.1.11.lv2state")) as f:
        match = re.search(r'StateString> "(\d+)\.([^"]+)"', f.read())
    if match is None:
        raise CheckFailed("no state string in tests/host/states/orbivex-0.1.11.lv2state")
    return int(match.group(1)), match.group(2)


def literal_value(text):
    if text in ("true", "false"):
        return text == "true"
    return float(text.split("^^")[0].strip('"'))


class StatesSession(JalvSession):
    def reported_values(self, log_name):
        with open(os.path.join(self.out_dir, log_name), errors="replace") as f:
            dump = f.read()
        values = {}
        for name, text in REPORTED.findall(dump):
            values[name] = literal_value(text)
        return values

    def load(self, name, state_text, expected, controls=()):
        """Starts jalv on the state (or none) and its control ports set as given (symbol=value),
        waits for both values and checks jalv lives."""
        options = [option for control in controls for option in ("-c", control)]
        if state_text is not None:
            folder = os.path.join(self.temp, name)
            os.makedirs(folder)
            with open(os.path.join(folder, "manifest.ttl"), "w") as f:
                f.write(MANIFEST_TTL % URI)
            with open(os.path.join(folder, "state.ttl"), "w") as f:
                f.write(STATE_TTL % (URI, URI, state_text))
            options += ["-l", folder]

        log_name = "jalv-%s.log" % name
        self.start_jalv("-d", *options, log_name=log_name)
        try:
            # The values come with the plug-in's first blocks and again when jalv's editor asks.
            deadline = time.monotonic() + 20
            values = {}
            while time.monotonic() < deadline:
                if self.app.poll() is not None:
                    raise CheckFailed(
                        "jalv exited (code %s) loading the state; see %s" % (self.app.returncode, log_name)
                    )
                values = self.reported_values(log_name)
                if values.keys() >= expected[0].keys() and any(values == e for e in expected):
                    break
                time.sleep(0.2)

            # The state is restored before the first block, so a host that survives it is alive now.
            if self.app.poll() is not None:
                raise CheckFailed(
                    "jalv exited (code %s) after loading the state; see %s" % (self.app.returncode, log_name)
                )
            if not any(values == e for e in expected):
                raise CheckFailed("jalv was told %r, expected %s" % (values, " or ".join(map(repr, expected))))
        finally:
            self.stop_app()


def states_session(e2e):
    s = e2e.s
    s.start_jack()
    count, characters = earlier_builds_state()
    state = lambda n: "%d.%s" % (n, characters)

    cases = (
        ("a fresh instance reports its defaults", "fresh", None, [DEFAULTS]),
        ("the state an earlier build saved reports its values", "saved", state(count), [SAVED]),
        ("a byte count of -1 keeps the defaults", "count-minus-one", "-1." + characters, [DEFAULTS]),
        ("a byte count of 2^32-1 keeps the defaults", "count-2-32", state(4294967295), [DEFAULTS]),
        ("a byte count of 2^40 keeps the defaults", "count-2-40", state(2**40), [DEFAULTS]),
        # Six bits a character: a count the text can hold reads the state, one it cannot is refused.
        (
            "a byte count larger than the text gives the defaults or the state",
            "count-larger",
            state(count + 40),
            [DEFAULTS, SAVED],
        ),
        ("a byte count smaller than the text keeps the defaults", "count-smaller", state(count // 2), [DEFAULTS]),
    )
    for title, name, text, expected in cases:
        e2e.check(title, lambda: s.load(name, text, expected))

    # The parameters are control ports, which jalv sets by symbol (-c, as its console's set does);
    # the plug-in takes each within its range.
    port_cases = (
        ("jalv's control ports set both parameters", "ports", ["manualBpm=97.25", "useHost=0"], [SAVED]),
        (
            "a tempo below the minimum from jalv's port is taken as the minimum",
            "port-below",
            ["manualBpm=5"],
            [{"manualBpm": 20.0, "useHost": True}],
        ),
        (
            "a tempo past the maximum from jalv's port is taken as the maximum",
            "port-past",
            ["manualBpm=1e9"],
            [{"manualBpm": 300.0, "useHost": True}],
        ),
    )
    for title, name, controls, expected in port_cases:
        e2e.check(title, lambda: s.load(name, None, expected, controls))


if __name__ == "__main__":
    sys.exit(
        run_e2e.run(
            __doc__.splitlines()[0], "lv2-states", states_session, session_class=StatesSession, program="bundle"
        )
    )
