#!/usr/bin/env python3
"""Writes the VST3 fuzzer's seeds: the calls our VST3 host (tests/host/, the framework's hosting)
makes, in the layout Vst3Fuzzer.cpp reads, around the states 0.1.11 saved (tests/host/states/).

An input is a run of calls, each an operation byte (taken modulo 13) and its fields, little-endian:
  0 setupProcessing   i32 mode, i32 sample size, i32 largest block, f64 sample rate
  1 setActive         u8 (bit 0)
  2 setProcessing     u8 (bit 0)
  3 activateBus       i32 media type, i32 direction, i32 index, u8 state
  4 setBusArrangements u8 inputs, u8 outputs (each modulo 4), u64 arrangement for each
  5 process           u8 length kind, i32 length (0: the announced largest, 1: i32 mod 4097,
                      2: announced + i32 % 4, 3: the i32); u8 sample size (0: 32, 1: 64,
                      2: as set up, else an i32 follows); u8 mode (below 200: as set up, else
                      an i32 follows); inputs and outputs, each u8 buses (mod 4) and for each
                      u8 channels (mod 9), u64 silence flags; u8 parts: 1 input parameter
                      changes, 2 output changes, 4 input events, 8 output events, 16 a process
                      context (112 bytes, the SDK's struct); changes are u8 queues (mod 9),
                      each a parameter, u8 points (mod 9) of i32 offset and f64 value, u8
                      claimed points, then u8 claimed queues; events are u8 events (mod 9),
                      each the SDK's 48-byte struct then its data or text, then u8 claimed
  6 component setState, 8 controller setComponentState, 9 controller setState (then getState):
                      u8 shape, u16 length, the bytes; shape 1: wrapped as the plug-in's block
                      ("VC2!", length, text, zero; with 4, a u32 stored length follows the
                      bytes), 2: the wrapper's trailer of a real save appended
  7 component getState
  10 setParamNormalized a parameter, f64
  11 controller queries, 12 component queries (see Vst3Fuzzer.cpp)
A parameter is a u8: below the plug-in's parameter count, that parameter's id in the controller's
order (0 useHost, 1 manualBpm, then the framework's own); 255, a u32 id follows; else the byte.

The found-* files beside them are the fuzzer's own finds, minimised (-minimize_crash=1), kept as
they came; this script leaves them alone.

Usage: vst3-seeds.py [output folder]   (default: tests/fuzz/corpus/vst3 beside this script)
"""

import pathlib
import struct
import sys
import xml.etree.ElementTree as ElementTree

here = pathlib.Path(__file__).resolve().parent
states = here.parent / "host" / "states"

REALTIME, SAMPLE32, SAMPLE64 = 0, 0, 1
USE_HOST, MANUAL_BPM = 0, 1
TEMPO_VALID, PLAYING, TIME_SIG_VALID, PROJECT_TIME_MUSIC_VALID = 1 << 10, 1 << 1, 1 << 13, 1 << 9


def i32(value):
    return struct.pack("<i", value)


def u8(value):
    return struct.pack("<B", value)


def setup(largest_block, rate=48000.0, size=SAMPLE32, mode=REALTIME):
    return u8(0) + i32(mode) + i32(size) + i32(largest_block) + struct.pack("<d", rate)


def active(on):
    return u8(1) + u8(on)


def processing(on):
    return u8(2) + u8(on)


def activate_bus(media, direction, index, on):
    return u8(3) + i32(media) + i32(direction) + i32(index) + u8(on)


def process_context(tempo, state):
    # state, rate, project samples, system time, continuous samples, then project time,
    # bar position, cycle start and end, tempo, time signature, chord, smpte, frame rate, clock.
    return struct.pack(
        "<I4xdqqqddddd ii BBh i II i4x", state, 48000.0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, tempo, 4, 4, 0, 0, 0, 0, 0, 0, 0
    )


def changes(queues):
    out = u8(len(queues))
    for parameter, points in queues:
        out += u8(parameter) + u8(len(points))
        for offset, value in points:
            out += i32(offset) + struct.pack("<d", value)
        out += u8(len(points))
    return out + u8(len(queues))


def process(samples_kind, samples, channels=2, tempo=None, queues=None, size_kind=2):
    """A block as the framework's host sends it: one stereo bus each way, its parameter changes,
    empty event lists and the transport."""
    buses = u8(1) + u8(channels) + struct.pack("<Q", 0)
    parts = 2 | 4 | 8 | (1 if queues is not None else 0) | (16 if tempo is not None else 0)
    out = u8(5) + u8(samples_kind) + i32(samples) + u8(size_kind) + u8(0) + buses + buses + u8(parts)
    if queues is not None:
        out += changes(queues)
    out += u8(0) + u8(0)  # no input events
    if tempo is not None:
        out += process_context(tempo, TEMPO_VALID | PLAYING | TIME_SIG_VALID | PROJECT_TIME_MUSIC_VALID)
    return out


def state_call(operation, data, shape=0):
    return u8(operation) + u8(shape) + struct.pack("<H", len(data)) + data


def set_parameter(parameter, value):
    return u8(10) + u8(parameter) + struct.pack("<d", value)


def from_juce_base64(text):
    """The framework's MemoryBlock::toBase64Encoding: the size, a point, then six bits a character,
    least significant first."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size_text, _, encoded = text.partition(".")
    size = int(size_text)
    bits = 0
    for position, character in enumerate(encoded):
        bits |= alphabet.index(character) << (6 * position)
    return (bits & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def saved_component_state():
    """The component's part of the state a host saved of 0.1.11: the plug-in's block and the
    wrapper's trailer."""
    data = (states / "orbivex-0.1.11.vst3state").read_bytes()
    length = struct.unpack("<I", data[4:8])[0]
    root = ElementTree.fromstring(data[8 : 8 + length].decode("utf-8"))
    return from_juce_base64(root.find("IComponent").text.strip())


def plugin_text(component):
    length = struct.unpack("<I", component[4:8])[0]
    return component[8 : 8 + length]


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here / "corpus" / "vst3"
    out.mkdir(parents=True, exist_ok=True)

    saved = saved_component_state()
    text = plugin_text(saved)
    start = setup(512) + activate_bus(0, 0, 0, 1) + activate_bus(0, 1, 0, 1) + active(1) + processing(1)
    stop = processing(0) + active(0)
    twice = b'<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="60"/><PARAM id="useHost" value="0"/><PARAM id="manualBpm" value="240"/></PARAMETERS>'

    seeds = {
        # Prepared, played at 140 BPM, stopped, as the host tests run it.
        "host-plays-at-140": start + process(0, 0, tempo=140.0, queues=[]) + process(0, 0, tempo=140.0) + stop,
        # The 0.1.11 project reopened: its component state to both halves, then saved again.
        "host-restores-0.1.11": state_call(6, saved)
        + state_call(8, saved)
        + u8(7)
        + start
        + process(0, 0)
        + stop
        + u8(7),
        # Its text alone, wrapped in the plug-in's block with the trailer of a fresh save.
        "restores-0.1.11-text": state_call(6, text, shape=3) + u8(7),
        # The editor's and the host's automation: normalised values, and a queue in a block.
        "host-automates": set_parameter(USE_HOST, 0.0)
        + set_parameter(MANUAL_BPM, 0.5)
        + start
        + process(0, 0, queues=[(MANUAL_BPM, [(0, 0.27), (256, 0.75)]), (USE_HOST, [(100, 1.0)])])
        + stop
        + u8(7),
        # Blocks out of the contract: one sample longer than announced, and a negative count.
        "block-longer-than-announced": start + process(2, 1) + process(3, -1) + process(0, 0) + stop,
        # Largest blocks no buffer can be made for, and a negative one.
        "absurd-largest-block": setup(1 << 27)
        + setup(-2)
        + setup(0x7FFFFFFF)
        + active(1)
        + processing(1)
        + process(1, 512)
        + stop,
        # No largest block at all, then the empty block hosts send to pass parameter changes.
        "no-largest-block": setup(0)
        + active(1)
        + processing(1)
        + process(3, 0, queues=[(MANUAL_BPM, [(0, 0.5)])])
        + process(3, 0, channels=1)
        + stop,
        # Double precision asked for, which the plug-in does not offer.
        "double-precision": setup(512, size=SAMPLE64) + active(1) + processing(1) + process(2, 0, size_kind=1) + stop,
        # A state that gives the tempo twice.
        "parameter-given-twice": state_call(6, twice, shape=3) + u8(7) + state_call(8, twice, shape=3),
        # Mono buses, as the plug-in also offers, and a host that switches a bus off mid-run.
        "mono-and-bus-switched-off": u8(4)
        + u8(1)
        + u8(1)
        + struct.pack("<QQ", 1 << 19, 1 << 19)
        + start
        + process(0, 0, channels=1)
        + activate_bus(0, 1, 0, 0)
        + process(0, 0, channels=1)
        + stop,
        # Arrangements with a speaker no SDK names, the top bit among them.
        "speaker-top-bit": u8(4)
        + u8(1)
        + u8(1)
        + struct.pack("<QQ", 1 << 63, (1 << 63) | 3)
        + start
        + process(0, 0)
        + stop,
        # A host that makes the layout wider, mono then stereo, and sends a block without
        # activating the plug-in again.
        "block-after-wider-layout": u8(4)
        + u8(1)
        + u8(1)
        + struct.pack("<QQ", 1 << 19, 1 << 19)
        + setup(512)
        + u8(4)
        + u8(1)
        + u8(1)
        + struct.pack("<QQ", 3, 3)
        + activate_bus(0, 0, 0, 1)
        + activate_bus(0, 1, 0, 1)
        + process(0, 0)
        + active(1)
        + process(0, 0)
        + active(0),
        # Units and programs asked about by index, the most negative among them.
        "unit-info-index": b"".join(
            u8(11) + u8(0) + struct.pack("<d", 0.0) + u8(6) + i32(index) + i32(index)
            for index in (0, 1, -1, -0x80000000)
        ),
        # Parameters asked about by index, past the last and below the first.
        "parameter-info-index": b"".join(
            u8(11) + u8(MANUAL_BPM) + struct.pack("<d", 0.5) + u8(5) + i32(index) for index in (0, 1, 3, -1, 0x7FFFFFFF)
        ),
    }

    for name, data in seeds.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
