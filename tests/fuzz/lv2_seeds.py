#!/usr/bin/env python3
"""Writes the LV2 fuzzer's seeds (corpus/lv2/) from the traffic hosts send: jalv's features and
options, its transport at 140 BPM (tests/e2e/run_lv2_editor.py plays it), the editor's patch:Set
and patch:Get, what the host tests send (Audacity's options among them), and the state 0.1.11
saved with the damaged copies tests/e2e/run_lv2_states.py loads. The input layout and the URID
numbers are the fuzzer's own (Lv2Fuzzer.cpp); run this again after a change to either.
Usage: lv2_seeds.py [folder]"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Lv2Fuzzer.cpp's knownUris, in its order: the first is URID 1.
URIS = """atom:Bool atom:Chunk atom:Double atom:Float atom:Int atom:Long atom:Literal atom:Object atom:Path
atom:Property atom:Sequence atom:String atom:Tuple atom:URI atom:URID atom:Vector atom:Blank atom:Resource
atom:frameTime atom:beatTime midi:MidiEvent patch:Get patch:Set patch:property patch:subject patch:value
time:Position time:bar time:barBeat time:beat time:beatUnit time:beatsPerBar time:beatsPerMinute time:frame
time:speed bufsz:maxBlockLength bufsz:minBlockLength bufsz:nominalBlockLength bufsz:sequenceSize
param:sampleRate ui:scaleFactor ui:updateRate state:StateChanged plugin plugin:StateString plugin:Program
plugin:manualBpm plugin:useHost""".split()
U = {name: index + 1 for index, name in enumerate(URIS)}

# Audio in and out, the control sequences, latency, free wheeling, enabled, then the parameters.
NUM_PORTS = 11
INSTANTIATE, CONNECT, ACTIVATE, DEACTIVATE, RUN, RESTORE, SAVE, RESTORE_SAVED, CLEANUP = range(9)
MAP, OPTIONS, BOUNDED, UNMAP, FIXED, OWN_RATE = 1, 2, 4, 8, 16, 32


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def pad(b):
    return b + b"\0" * (-len(b) % 8)


def instantiate(flags=MAP | OPTIONS | BOUNDED | UNMAP, options=(), rate=None):
    out = u8(INSTANTIATE) + u8(flags | (OWN_RATE if rate is not None else 0))
    if rate is not None:
        out += struct.pack("<d", rate)
    out += u8(len(options))
    for key, type_, value in options:
        out += u8(U[key]) + u8(0) + u8(U[type_]) + u8(len(value)) + value
    return out


def atom(type_, body):
    return u32(len(body)) + u32(U[type_]) + body


def prop(key, type_, body):
    return pad(u32(U[key]) + u32(0) + atom(type_, body))


def f32(key, v):
    return prop(key, "atom:Float", struct.pack("<f", v))


def obj(otype, props, kind="atom:Object", ident=0):
    return kind, u32(ident) + u32(U[otype]) + b"".join(props)


def event(kind_body, frames=0):
    kind, body = kind_body
    return pad(struct.pack("<q", frames) + atom(kind, body))


def midi(data, frames=0):
    return event(("midi:MidiEvent", bytes(data)), frames)


def run(events=(), samples=512, capacity=8192, controls=0b0100):
    """controls: freeWheeling in bits 0-1, enabled in 2-3 (0, 1, 0.25, 0.75), Use Host BPM's port in
    4-5 (1, 0, NaN, -7.5), Manual BPM's in 6-7 (120, 97.25, infinity, -1e30)."""
    body = u32(U["atom:frameTime"]) + u32(0) + b"".join(events)
    return u8(RUN) + u16(samples) + u8(controls) + u16(len(body)) + body + u16(capacity)


def restore(entries):
    out = u8(RESTORE) + u8(len(entries))
    for key, type_, value in entries:
        out += u8(U[key]) + u8(U[type_]) + u8(3) + u16(len(value)) + value
    return out


def connect_all():
    return b"".join(u8(CONNECT) + u8(port) + u8(0) for port in range(NUM_PORTS))


def patch_set(parameter, type_, value, kind="atom:Object"):
    body = struct.pack("<f", value) if type_ == "atom:Float" else u32(int(value))
    return event(
        obj(
            "patch:Set",
            [prop("patch:property", "atom:URID", u32(U[parameter])), prop("patch:value", type_, body)],
            kind,
        )
    )


def patch_get(kind="atom:Object"):
    return event(obj("patch:Get", [], kind))


def position(bpm, rolling, frame, bbt=True):
    """A transport position as jalv writes it from JACK's: frame and speed, then bar and beat."""
    props = [prop("time:frame", "atom:Long", struct.pack("<q", frame)), f32("time:speed", 1.0 if rolling else 0.0)]
    if bbt:
        props += [
            f32("time:barBeat", 1.5),
            prop("time:bar", "atom:Long", struct.pack("<q", 3)),
            prop("time:beatUnit", "atom:Int", u32(4)),
            f32("time:beatsPerBar", 4.0),
            f32("time:beatsPerMinute", bpm),
        ]
    return event(obj("time:Position", props))


def i32(v):
    return struct.pack("<i", v)


def i64(v):
    return struct.pack("<q", v)


JALV = instantiate(
    options=[
        ("bufsz:minBlockLength", "atom:Int", i32(1)),
        ("bufsz:maxBlockLength", "atom:Int", i32(4096)),
        ("bufsz:sequenceSize", "atom:Int", i32(8192)),
        ("ui:updateRate", "atom:Float", struct.pack("<f", 30.0)),
        ("param:sampleRate", "atom:Float", struct.pack("<f", 48000.0)),
    ],
    rate=48000.0,
)
AUDACITY = instantiate(
    options=[
        ("bufsz:maxBlockLength", "atom:Int", i64(8192)),
        ("bufsz:sequenceSize", "atom:Int", i32(8192)),
        ("bufsz:minBlockLength", "atom:Int", i64(1)),
        ("bufsz:nominalBlockLength", "atom:Int", i64(8192)),
        ("param:sampleRate", "atom:Float", struct.pack("<f", 44100.0)),
    ],
    rate=44100.0,
)


def saved_state():
    with open(os.path.join(HERE, "..", "host", "states", "orbivex-0.1.11.lv2state")) as f:
        text = f.read()
    start = text.index('StateString> "') + len('StateString> "')
    return text[start : text.index('"', start)]


def state_entry(text):
    return [("plugin:StateString", "atom:String", text.encode() + b"\0")]


def seeds():
    text = saved_state()
    count, characters = text.split(".", 1)
    count = int(count)
    start = JALV + connect_all() + u8(ACTIVATE)
    yield "jalv-first-blocks", start + run() + run([patch_get()]) + run()
    yield "jalv-transport-140-bpm", start + run([position(140.0, True, 0)]) + run(
        [position(140.0, True, 512)], samples=512
    ) + run([position(140.0, False, 1024)])
    yield "jalv-transport-without-bars", start + run([position(140.0, True, 0, bbt=False)])
    yield "jalv-editor-edits", start + run() + run([patch_set("plugin:useHost", "atom:Bool", 0)]) + run(
        [patch_set("plugin:manualBpm", "atom:Float", 97.25), patch_get()]
    )
    yield "host-tests-switch-as-float", start + run([patch_set("plugin:useHost", "atom:Float", 1.0), patch_get()])
    yield "blank-and-resource-objects", start + run(
        [patch_set("plugin:manualBpm", "atom:Float", 88.0, "atom:Blank"), patch_get("atom:Blank")]
    ) + run([patch_get("atom:Resource")])
    yield "midi-notes", start + run(
        [midi([0x90, 0x40, 0x7F]), midi([0x80, 0x40, 0], 100), midi([0xF0, 1, 2, 0xF7], 200)]
    )
    yield "audacity-options", AUDACITY + connect_all() + u8(ACTIVATE) + run(samples=8192) + u8(DEACTIVATE) + u8(CLEANUP)
    yield "options-of-other-widths", instantiate(options=[("bufsz:maxBlockLength", "atom:Long", i64(2048))]) + run(
        samples=2048
    ) + instantiate(options=[("bufsz:maxBlockLength", "atom:Float", struct.pack("<f", 512.0))]) + run() + instantiate(
        options=[("bufsz:maxBlockLength", "atom:String", b"512\0")]
    ) + run()
    yield "no-map-feature", instantiate(flags=OPTIONS | BOUNDED) + run()
    yield "in-place-audio", JALV + u8(CONNECT) + u8(2) + u8(1) + u8(CONNECT) + u8(3) + u8(1) + run()
    yield "state-0.1.11", start + restore(state_entry(text)) + run() + u8(SAVE) + u8(RESTORE_SAVED) + run([patch_get()])
    for name, n in (
        ("minus-1", -1),
        ("2-32-1", 2**32 - 1),
        ("2-40", 2**40),
        ("larger", count + 40),
        ("smaller", count // 2),
    ):
        yield "state-0.1.11-count-" + name, start + restore(state_entry("%d.%s" % (n, characters))) + run()
    yield "parameter-ports", start + run(controls=0b0100 | 1 << 4 | 1 << 6) + run(
        [patch_get()], controls=0b0100 | 2 << 4 | 2 << 6
    ) + run([patch_set("plugin:manualBpm", "atom:Float", 88.0)], controls=0b0100 | 3 << 4 | 3 << 6) + run(
        [patch_get()], controls=0b0100 | 3 << 4 | 3 << 6
    )
    yield "parameter-ports-unconnected", JALV + connect_all() + u8(CONNECT) + u8(9) + u8(1) + u8(CONNECT) + u8(10) + u8(
        1
    ) + u8(ACTIVATE) + run(
        [patch_set("plugin:manualBpm", "atom:Float", 97.25)], controls=0b0100 | 2 << 4 | 2 << 6
    ) + run(
        [patch_get()]
    )
    yield "state-0.1.11-with-ports-at-defaults", start + restore(state_entry(text)) + run() + run(
        [patch_get()], controls=0b0100 | 1 << 6
    )
    yield "state-program", start + restore([("plugin:Program", "atom:Int", i32(0))]) + run() + restore(
        [("plugin:Program", "atom:Int", i32(-5))]
    ) + run()
    # Found by the fuzzer, and the cases, each a fault fixed in the framework copy.
    yield "position-numbers-past-range", JALV + run(
        [
            event(
                obj(
                    "time:Position",
                    [
                        f32("time:beatsPerBar", float("nan")),
                        prop("time:beatUnit", "atom:Float", struct.pack("<f", 1e20)),
                        prop("time:bar", "atom:Double", struct.pack("<d", 1e300)),
                        prop("time:frame", "atom:Double", struct.pack("<d", float("inf"))),
                    ],
                )
            )
        ]
    )
    yield "midi-filling-the-output", JALV + run([midi([0x90, 0x40, 0x7F])] * 341)
    looping = pad(u32(U["patch:value"]) + u32(0) + u32(0xFFFFFFF0) + u32(U["atom:Float"]) + struct.pack("<f", 55.0))
    yield "property-of-2-32-minus-16-bytes", JALV + run(
        [
            event(
                (
                    "atom:Object",
                    u32(0)
                    + u32(U["patch:Set"])
                    + prop("patch:property", "atom:URID", u32(U["plugin:manualBpm"]))
                    + looping,
                )
            )
        ]
    )
    whole = patch_set("plugin:manualBpm", "atom:Float", 55.0)
    yield "event-past-its-sequence", JALV + run([whole[:48]]) + run(
        [struct.pack("<q", 0) + u32(64) + u32(U["midi:MidiEvent"]) + bytes([0xF0, 1, 2])]
    )
    yield "object-of-size-0", JALV + run([struct.pack("<q", 0) + u32(0) + u32(U["atom:Object"])])
    yield "state-saved-and-restored", start + run([patch_set("plugin:manualBpm", "atom:Float", 97.25)]) + u8(SAVE) + u8(
        CLEANUP
    ) + start + u8(RESTORE_SAVED) + run()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus", "lv2")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
