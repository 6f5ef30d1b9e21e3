#!/usr/bin/env python3
"""Checks the built Orbivex.lv2 with Debian's LV2 tools, as a user's host would read it.

  check_bundle.py validate <Orbivex.lv2>   lv2_validate finds nothing but the generator's known findings
  check_bundle.py describe <Orbivex.lv2>   lv2ls and lv2info find the plug-in, its ports and parameters

Every tool runs with an empty home and LV2_PATH set to the bundle's folder alone, so an installed
copy cannot stand in for the bundle under test."""

import glob
import os
import re
import subprocess
import sys
import tempfile

URI = "urn:zarnith:orbivex"
LV2 = "http://lv2plug.in/ns/lv2core#"

# What lv2_validate reports for every plug-in the framework's generator writes: (message, subject,
# predicate, object), blank nodes written as "[]". A finding not listed here fails the check.
KNOWN_FINDINGS = {
    # doap:maintainer and doap:release on the plug-in, which the schema gives to a doap:Project
    (
        "Subject not in domain <http://usefulinc.com/ns/doap#Project>",
        URI,
        "http://usefulinc.com/ns/doap#maintainer",
        "[]",
    ),
    ("Subject not in domain <http://usefulinc.com/ns/doap#Project>", URI, "http://usefulinc.com/ns/doap#release", "[]"),
    # the editor's opts:interface listed as a feature
    (
        "Object not in range <http://lv2plug.in/ns/lv2core#Feature>",
        URI + ":UI",
        LV2 + "optionalFeature",
        "http://lv2plug.in/ns/ext/options#interface",
    ),
    # the switch's lv2:toggled, a port property the schema allows on ports only, which hosts read
    # on parameters as well
    (
        "Subject not in domain <http://lv2plug.in/ns/lv2core#Port>",
        URI + ":useHost",
        LV2 + "portProperty",
        LV2 + "toggled",
    ),
    # the generated preset's program number, a property of the framework's own without a definition
    ("Use of undefined property", "[]", URI + ":Program", "0"),
    ("Property <urn:zarnith:orbivex:Program> has no label", "[]", URI + ":Program", "0"),
}

# lv2info's ports: index, symbol, name, types.
EXPECTED_PORTS = [
    (0, "audio_in_1", "Audio In 1", {"InputPort", "AudioPort"}),
    (1, "audio_in_2", "Audio In 2", {"InputPort", "AudioPort"}),
    (2, "audio_out_1", "Audio Out 1", {"OutputPort", "AudioPort"}),
    (3, "audio_out_2", "Audio Out 2", {"OutputPort", "AudioPort"}),
    (4, "in", "In", {"InputPort", "AtomPort"}),
    (5, "out", "Out", {"OutputPort", "AtomPort"}),
    (6, "latency", "Latency", {"OutputPort", "ControlPort"}),
    (7, "freeWheeling", "Free Wheeling", {"InputPort", "ControlPort"}),
    (8, "enabled", "Enabled", {"InputPort", "ControlPort"}),
    (9, "useHost", "Use Host BPM", {"InputPort", "ControlPort"}),
    (10, "manualBpm", "Manual BPM", {"InputPort", "ControlPort"}),
]

# The parameters hosts show and automate: id, label, minimum, maximum, default, control port,
# its properties, its unit.
EXPECTED_PARAMETERS = [
    ("useHost", "Use Host BPM", 0, 1, 1, 9, {"toggled"}, None),
    ("manualBpm", "Manual BPM", 20, 300, 120, 10, set(), "bpm"),
]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def lv2_core_folder():
    """A folder holding only the LV2 core bundle (lv2.lv2), from which lilv learns the plug-in
    classes (lv2:UtilityPlugin is "Utility"), as it does in a host's search path."""
    for core in sorted(glob.glob("/usr/lib/lv2/core.lv2") + glob.glob("/usr/lib/*/lv2/core.lv2")):
        folder = tempfile.mkdtemp()
        os.symlink(core, os.path.join(folder, "core.lv2"))
        return folder
    return None


def run(args, bundle, timeout=60, with_core=False):
    path = os.path.dirname(os.path.abspath(bundle))
    core = lv2_core_folder() if with_core else None
    if with_core and core is None:
        fail("no LV2 core bundle (lv2-dev) under /usr/lib")
    elif core is not None:
        path += ":" + core
    environment = dict(os.environ, LV2_PATH=path, HOME=tempfile.mkdtemp())
    return subprocess.run(args, env=environment, capture_output=True, text=True, timeout=timeout)


def ttl_files(bundle):
    return sorted(os.path.join(bundle, name) for name in os.listdir(bundle) if name.endswith(".ttl"))


def validator_findings(output):
    """Each finding is an 'error:' line with its message, then the subject, predicate and object."""
    findings = []
    lines = [line.strip() for line in output.splitlines()]
    i = 0
    while i < len(lines):
        if lines[i].startswith("error: "):
            message = lines[i][len("error: ") :]
            triple = [line for line in lines[i + 1 : i + 5] if line][:3]
            if len(triple) != 3:
                fail("a finding without its statement: " + message)
                break
            blank = lambda node: "[]" if re.fullmatch(r"b\d+", node) else node
            findings.append((message, *map(blank, triple)))
            i += 1 + lines[i + 1 :].index(triple[2]) + 1
        else:
            i += 1
    return findings


def validate(bundle):
    files = ttl_files(bundle)
    if not files:
        fail("no .ttl files in " + bundle)
        return
    result = run(["lv2_validate", *files], bundle)
    output = result.stdout + result.stderr
    print(output)

    if result.returncode not in (0, 1):
        fail(f"lv2_validate exited with {result.returncode}")

    summary = re.search(r"Found (\d+) errors? among", output)
    findings = validator_findings(output)
    if summary is None and findings:
        fail("lv2_validate printed no summary")
    elif summary is not None and int(summary.group(1)) != len(findings):
        fail(f"lv2_validate counted {summary.group(1)} errors, {len(findings)} read")

    for finding in findings:
        if finding in KNOWN_FINDINGS:
            print("accepted: " + " | ".join(finding))
        else:
            fail("new finding: " + " | ".join(finding))

    for finding in sorted(KNOWN_FINDINGS - set(findings)):
        print("no longer reported (the list can lose it): " + " | ".join(finding))


def lv2info_ports(text):
    ports = {}
    parts = re.split(r"\n\s*Port (\d+):\n", text)
    for index, body in zip(parts[1::2], parts[2::2]):
        fields = {}
        key = None
        for line in body.splitlines():
            match = re.match(r"\s*(\w[\w ]*?):\s+(.*)$", line)
            if match:
                key = match.group(1)
                fields.setdefault(key, []).append(match.group(2).strip())
            elif line.strip() and key:
                fields[key].append(line.strip())
        ports[int(index)] = fields
    return ports


def describe(bundle):
    listed = run(["lv2ls"], bundle)
    if listed.stdout.split() != [URI]:
        fail(f"lv2ls lists {listed.stdout.split()}, not [{URI}]")

    info = run(["lv2info", URI], bundle, with_core=True)
    text = info.stdout
    if info.returncode != 0:
        fail(f"lv2info exited with {info.returncode}: {info.stderr}")

    def field(name):
        match = re.search(r"^\t" + re.escape(name) + r":\s+(.*)$", text, re.MULTILINE)
        return match.group(1).strip() if match else None

    expected_fields = {
        "Name": "Orbivex",
        # Filed with the utilities, as the VST3 is under Fx|Tools.
        "Class": "Utility Plugin",
        "Author": "Zarnith",
        "Bundle": "file://" + os.path.abspath(bundle) + "/",
    }
    for name, expected in expected_fields.items():
        if field(name) != expected:
            fail(f"lv2info's {name} is {field(name)!r}, not {expected!r}")

    if not re.search(
        r"^\t\t" + re.escape(URI + ":UI") + r"\n\t\t\tClass:\s+http://lv2plug.in/ns/extensions/ui#X11UI$",
        text,
        re.MULTILINE,
    ):
        fail("lv2info shows no X11 editor " + URI + ":UI")

    # The framework's wrapper needs blocks of a bounded length; a host without them cannot load it.
    if "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength" not in text:
        fail("boundedBlockLength is not among the required features")

    # The one program, as the generated factory preset, has a name.
    presets = re.search(r"^\tPresets:\s*\n((?:\t +\S.*\n)+)", text, re.MULTILINE)
    if presets is None or [line.strip() for line in presets.group(1).splitlines()] != ["Default"]:
        fail("lv2info's presets are %r, not ['Default']" % (presets.group(1) if presets else None))

    ports = lv2info_ports(text)
    if sorted(ports) != [p[0] for p in EXPECTED_PORTS]:
        fail(f"lv2info shows ports {sorted(ports)}")
    for index, symbol, name, types in EXPECTED_PORTS:
        port = ports.get(index, {})
        shown_types = {t.rsplit("#", 1)[-1] for t in port.get("Type", [])}
        if port.get("Symbol") != [symbol] or port.get("Name") != [name] or shown_types != types:
            fail(
                f"port {index} is {port.get('Symbol')} {port.get('Name')} {sorted(shown_types)}, not {symbol} {name} {sorted(types)}"
            )

    # The framework's own control ports are the host's to drive: neither shown nor automated.
    for index in (7, 8):
        properties = {p.rsplit("#", 1)[-1] for p in ports.get(index, {}).get("Properties", [])}
        if not {"notOnGUI", "notAutomatic"} <= properties:
            fail(f"port {index}'s properties are {sorted(properties)}, without notOnGUI and notAutomatic")

    # Each parameter is a control port, which generic panels show and set: its range, its default
    # and its properties as lilv reads them.
    for parameter, label, minimum, maximum, default, index, properties, _ in EXPECTED_PARAMETERS:
        port = ports.get(index, {})
        for field, value in (("Minimum", minimum), ("Maximum", maximum), ("Default", default)):
            if port.get(field) != [f"{value:.6f}"]:
                fail(f"port {index} ({parameter})'s {field} is {port.get(field)}, not {value}")
        shown = {p.rsplit("#", 1)[-1] for p in port.get("Properties", [])}
        if shown != properties:
            fail(f"port {index} ({parameter})'s properties are {sorted(shown)}, not {sorted(properties)}")

    # lilv's lv2info leaves out patch parameters, so they are read from the plug-in's data itself.
    dsp = os.path.join(bundle, "dsp.ttl")
    triples = run(["sordi", "-o", "ntriples", "file://" + os.path.abspath(dsp)], bundle).stdout

    def has(subject, predicate, obj):
        return f"<{subject}> <{predicate}> {obj} ." in triples

    # An empty or relative IRI would be this file's own address: hosts showed its path as the
    # maker's homepage and e-mail address.
    for predicate in ("homepage", "mbox"):
        if "<http://xmlns.com/foaf/0.1/%s>" % predicate in triples:
            fail("the maintainer has a foaf:%s, though the project gives none" % predicate)
    if '<http://xmlns.com/foaf/0.1/name> "Zarnith" .' not in triples:
        fail("the maintainer is not named Zarnith")

    # Not also patch properties: hosts that show both (Ardour, jalv.gtk3) showed each control twice.
    for kind in ("writable", "readable"):
        if f"<{URI}> <http://lv2plug.in/ns/ext/patch#{kind}>" in triples:
            fail(f"the plug-in still lists patch:{kind} properties beside its control ports")

    ports_by_symbol = {}
    for line in triples.splitlines():
        match = re.match(r"^(_:\w+) <" + re.escape(LV2) + r'symbol> "(\w+)" \.$', line)
        if match:
            ports_by_symbol[match.group(2)] = match.group(1)

    for parameter, label, minimum, maximum, default, index, properties, unit in EXPECTED_PARAMETERS:
        node = URI + ":" + parameter
        port_node = ports_by_symbol.get(parameter)
        units = re.findall(
            r"^"
            + re.escape(port_node or "none")
            + r" <http://lv2plug.in/ns/extensions/units#unit> <http://lv2plug.in/ns/extensions/units#(\w+)> \.$",
            triples,
            re.MULTILINE,
        )
        if units != ([unit] if unit else []):
            fail(f"{parameter}'s port has the units {units}, not {unit}")
        if not has(node, "http://www.w3.org/2000/01/rdf-schema#label", f'"{label}"'):
            fail(f"{parameter} is not labelled {label!r}")
        for predicate, value in (("minimum", minimum), ("maximum", maximum), ("default", default)):
            if not has(node, LV2 + predicate, f'"{value}"^^<http://www.w3.org/2001/XMLSchema#integer>'):
                fail(f"{parameter}'s {predicate} is not {value}")

    # Use Host BPM is a switch: hosts show one for a boolean range, and a menu for scale points.
    for parameter, range_type in (("useHost", "Bool"), ("manualBpm", "Float")):
        if not has(
            URI + ":" + parameter,
            "http://www.w3.org/2000/01/rdf-schema#range",
            f"<http://lv2plug.in/ns/ext/atom#{range_type}>",
        ):
            fail(f"{parameter}'s range is not atom:{range_type}")
    if not has(URI + ":useHost", LV2 + "portProperty", f"<{LV2}toggled>"):
        fail("useHost is not lv2:toggled")
    for unwanted in (f"<{URI}:useHost> <{LV2}portProperty> <{LV2}enumeration> .", f"<{URI}:useHost> <{LV2}scalePoint>"):
        if unwanted in triples:
            fail("useHost is described as a menu: " + unwanted)

    # The editor is resizable: hosts that find ui:noUserResize said of it anywhere fix their window
    # (Qtractor did, and the editor's corner grip then grew it past that window).
    ui = os.path.join(bundle, "ui.ttl")
    ui_triples = run(["sordi", "-o", "ntriples", "file://" + os.path.abspath(ui)], bundle).stdout
    if "<http://lv2plug.in/ns/extensions/ui#noUserResize>" in ui_triples:
        fail("the resizable editor is said to be ui:noUserResize")
    for predicate in ("optionalFeature", "extensionData"):
        if f"<{URI}:UI> <{LV2}{predicate}> <http://lv2plug.in/ns/extensions/ui#resize> ." not in ui_triples:
            fail(f"the editor lists no ui:resize as its lv2:{predicate}")

    # Hosts send their tempo only to a plug-in whose control input says it reads it.
    if "<http://lv2plug.in/ns/ext/atom#supports> <http://lv2plug.in/ns/ext/time#Position> ." not in triples:
        fail("no input port supports time:Position")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("validate", "describe"):
        print(__doc__, file=sys.stderr)
        return 2
    bundle = sys.argv[2]
    if not os.path.isdir(bundle):
        print("no bundle at " + bundle, file=sys.stderr)
        return 1
    (validate if sys.argv[1] == "validate" else describe)(bundle)
    if failures:
        return 1
    print("checked " + bundle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
