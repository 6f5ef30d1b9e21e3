// libFuzzer entry for the LV2 bundle, driven through its lv2_descriptor as a host drives it. An
// input is a series of calls in the order a host may make them: instantiate with its features and
// options, connect ports, activate, run blocks with a control input, save and restore the state,
// deactivate and clean up. The host keeps to the contract with its own memory: every buffer it
// hands over has the capacity it says (the control input's atom:Sequence exactly its header and
// the size in it), everything inside is the input's. A finding is the plug-in's fault.
//
// The layout of an input (little-endian; a call's fields past the end of the input read as zero):
//   a byte for each call, then its fields:
//     instantiate: features (bit 0 urid:map, 1 options, 2 bufsz:boundedBlockLength, 3 urid:unmap,
//                  4 bufsz:fixedBlockLength and powerOf2BlockLength, 5 a rate of its own);
//                  [f64 sample rate]; option count, then each option: key, context, type (a URID),
//                  size, the value's bytes
//     connect: port, buffer (odd: the audio port's partner, as a host processing in place; for a
//              parameter's port, none, as a host that leaves it unconnected)
//     run: u16 samples, control values (bits 0-1 free wheeling, 2-3 enabled, 4-5 Use Host BPM's
//          port, 6-7 Manual BPM's), u16 sequence body size, the body's bytes, u16 output
//          capacity past the least the description asks for
//     restore: entry count, then each entry: key (a URID), type (a URID), flags, u16 size, bytes
//     activate, deactivate, save, restore what was saved, clean up: no fields
// The URIDs are fixed: the host maps the URIs of knownUris first, in that order, to 1, 2, ...
// (tests/fuzz/lv2_seeds.py writes the seeds with the same numbers).
#include "fuzz/LibFuzzerEntryPoints.h"
#include "support/Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#ifndef ORBIVEX_FUZZ_BUNDLE
#error "the LV2 fuzzer is told its bundle by ORBIVEX_FUZZ_BUNDLE"
#endif

namespace
{
// Mapped first, in this order, so that an input names them by number: 1 is atom:Bool.
const char* const knownUris[] {
    LV2_ATOM__Bool,
    LV2_ATOM__Chunk,
    LV2_ATOM__Double,
    LV2_ATOM__Float,
    LV2_ATOM__Int,
    LV2_ATOM__Long,
    LV2_ATOM__Literal,
    LV2_ATOM__Object,
    LV2_ATOM__Path,
    LV2_ATOM__Property,
    LV2_ATOM__Sequence,
    LV2_ATOM__String,
    LV2_ATOM__Tuple,
    LV2_ATOM__URI,
    LV2_ATOM__URID,
    LV2_ATOM__Vector,
    LV2_ATOM__Blank,
    LV2_ATOM__Resource,
    LV2_ATOM__frameTime,
    LV2_ATOM__beatTime,
    LV2_MIDI__MidiEvent,
    LV2_PATCH__Get,
    LV2_PATCH__Set,
    LV2_PATCH__property,
    LV2_PATCH__subject,
    LV2_PATCH__value,
    LV2_TIME__Position,
    LV2_TIME__bar,
    LV2_TIME__barBeat,
    LV2_TIME__beat,
    LV2_TIME__beatUnit,
    LV2_TIME__beatsPerBar,
    LV2_TIME__beatsPerMinute,
    LV2_TIME__frame,
    LV2_TIME__speed,
    LV2_BUF_SIZE__maxBlockLength,
    LV2_BUF_SIZE__minBlockLength,
    LV2_BUF_SIZE__nominalBlockLength,
    LV2_BUF_SIZE__sequenceSize,
    LV2_PARAMETERS__sampleRate,
    LV2_UI__scaleFactor,
    LV2_UI__updateRate,
    LV2_STATE__StateChanged,
    "urn:zarnith:orbivex",
    "urn:zarnith:orbivex:StateString",
    "urn:zarnith:orbivex:Program",
    "urn:zarnith:orbivex:manualBpm",
    "urn:zarnith:orbivex:useHost",
};

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    std::abort();
}

// The input, read a field at a time; past its end every field is zero.
class Input
{
public:
    Input (const uint8_t* dataIn, size_t sizeIn)
        : data (dataIn)
        , size (sizeIn)
    {
    }

    bool atEnd() const { return position >= size; }

    uint8_t byte() { return position < size ? data[position++] : 0; }

    template <typename T>
    T read()
    {
        T value {};
        const auto count = std::min (sizeof (T), size - std::min (position, size));
        std::memcpy (&value, data + position, count);
        position += count;
        return value;
    }

    // Copies up to count bytes, zero past the end of the input.
    void copy (uint8_t* destination, size_t count)
    {
        const auto available = std::min (count, size - std::min (position, size));
        std::memcpy (destination, data + position, available);
        std::memset (destination + available, 0, count - available);
        position += available;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// A buffer of exactly the bytes asked for, so that a read past it is one past the host's memory.
// The allocation is aligned for any atom, as a host's buffers are.
struct ExactBuffer
{
    explicit ExactBuffer (size_t sizeIn)
        : bytes (std::make_unique<uint8_t[]> (std::max<size_t> (sizeIn, 1)))
        , size (sizeIn)
    {
    }

    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
};

constexpr uint32_t hostBlockCapacity = 8192;

// The rsz:minimumSize of both sequence ports in the bundle's description.
constexpr uint32_t minimumSequenceBuffer = 8336;

// The bundle's folder as instantiate is given it, with its trailing slash.
const std::string& bundlePath()
{
    static const std::string path = std::string (std::getenv ("ORBIVEX_FUZZ_BUNDLE") != nullptr ? std::getenv ("ORBIVEX_FUZZ_BUNDLE") : ORBIVEX_FUZZ_BUNDLE) + "/";
    return path;
}

// What a saved or fuzzed state holds for one key.
struct StateEntry
{
    LV2_URID key, type;
    uint32_t flags;
    std::vector<uint64_t> value; // 64-bit words: values aligned as a host's are
    size_t size;
};

class Host
{
public:
    explicit Host (const Lv2Library& libraryIn)
        : library (libraryIn)
    {
        for (const auto* uri : knownUris)
            urids.map (uri);

        for (auto& channel : audio)
            channel.assign (hostBlockCapacity, 0.0f);

        for (size_t i = 0; i < hostBlockCapacity; ++i)
        {
            audio[0][i] = std::sin (0.01f * static_cast<float> (i));
            audio[1][i] = 0.5f;
        }
    }

    ~Host() { cleanup(); }

    void instantiate (Input& input)
    {
        cleanup();

        const auto flags = input.byte();
        const auto sampleRate = (flags & 0x20) != 0 ? input.read<double>() : 48000.0;

        options.clear();
        optionValues.clear();
        const auto numOptions = input.byte() % 9;
        optionValues.reserve (numOptions);

        for (int i = 0; i < numOptions; ++i)
        {
            const auto key = input.byte();
            const auto context = input.byte();
            const auto type = input.byte();
            const auto valueSize = input.byte() % 17u;
            optionValues.emplace_back ((valueSize + 7) / 8 + 1, 0);
            input.copy (reinterpret_cast<uint8_t*> (optionValues.back().data()), valueSize);
            options.push_back ({ (context & 1) != 0 ? LV2_OPTIONS_RESOURCE : LV2_OPTIONS_INSTANCE, 0, key, valueSize, type, optionValues.back().data() });
        }

        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

        features.clear();
        const auto add = [this] (bool wanted, const LV2_Feature& feature) {
            if (wanted)
                features.push_back (&feature);
        };
        add ((flags & 0x01) != 0, mapFeature);
        add ((flags & 0x02) != 0, optionsFeature);
        add ((flags & 0x04) != 0, boundedFeature);
        add ((flags & 0x08) != 0, unmapFeature);
        add ((flags & 0x10) != 0, fixedFeature);
        add ((flags & 0x10) != 0, powerOf2Feature);
        features.push_back (nullptr);
        optionsFeature.data = options.data();

        handle = library.descriptor->instantiate (library.descriptor, sampleRate, bundlePath().c_str(), features.data());
        connected = {};
        activated = false;
    }

    bool isInstantiated() const { return handle != nullptr; }

    void connect (Input& input)
    {
        const auto port = static_cast<Port> (input.byte() % numPorts);
        const auto partner = (input.byte() & 1) != 0;
        connectPort (port, partner);
    }

    void activate()
    {
        if (! activated)
            library.descriptor->activate (handle);

        activated = true;
    }

    void deactivate()
    {
        if (activated)
            library.descriptor->deactivate (handle);

        activated = false;
    }

    void run (Input& input)
    {
        const auto numSamples = input.read<uint16_t>() % (hostBlockCapacity + 1);
        const auto controls = input.byte();
        static constexpr float controlValues[] { 0.0f, 1.0f, 0.25f, 0.75f };

        // What a host may leave in a parameter's port: the default first (a zero byte changes
        // nothing), values out of the range, a NaN, an infinity.
        static constexpr float useHostValues[] { 1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), -7.5f };
        static constexpr float manualBpmValues[] { 120.0f, 97.25f, std::numeric_limits<float>::infinity(), -1.0e30f };

        const auto bodySize = input.read<uint16_t>() % 8193u;
        ExactBuffer control (sizeof (LV2_Atom) + bodySize);
        const LV2_Atom header { static_cast<uint32_t> (bodySize), urids.map (LV2_ATOM__Sequence) };
        std::memcpy (control.bytes.get(), &header, sizeof (header));
        input.copy (control.bytes.get() + sizeof (header), bodySize);

        // The host gives the output's capacity for the body in its size, as LV2 hosts
        // do, and a buffer of at least the size the description asks for.
        const auto outputCapacity = minimumSequenceBuffer - static_cast<uint32_t> (sizeof (LV2_Atom)) + input.read<uint16_t>() % 8193u;
        ExactBuffer output (sizeof (LV2_Atom) + outputCapacity);
        const LV2_Atom outputHeader { static_cast<uint32_t> (outputCapacity), urids.map (LV2_ATOM__Chunk) };
        std::memcpy (output.bytes.get(), &outputHeader, sizeof (outputHeader));

        // A host connects every port before it runs, and activates.
        for (uint32_t port = 0; port < numPorts; ++port)
            if (! connected[port])
                connectPort (static_cast<Port> (port), false);

        library.descriptor->connect_port (handle, controlIn, control.bytes.get());
        library.descriptor->connect_port (handle, controlOut, output.bytes.get());
        freeWheelingValue = controlValues[controls & 3];
        enabledValue = controlValues[(controls >> 2) & 3];
        useHostValue = useHostValues[(controls >> 4) & 3];
        manualBpmValue = manualBpmValues[(controls >> 6) & 3];
        activate();

        const auto useHostWritten = useHostValue, manualBpmWritten = manualBpmValue;
        library.descriptor->run (handle, numSamples);
        checkOutput (output, outputCapacity);

        // Input ports are the host's: a plug-in that wrote one would undo what the host set.
        if (std::memcmp (&useHostWritten, &useHostValue, sizeof (float)) != 0 || std::memcmp (&manualBpmWritten, &manualBpmValue, sizeof (float)) != 0)
            fail ("the plug-in wrote a parameter's input port");

        // The buffers go with this block: the host connects the next block's.
        library.descriptor->connect_port (handle, controlIn, idleControlInput.data());
        library.descriptor->connect_port (handle, controlOut, idleControlOutput.data());
        std::memset (idleControlOutput.data(), 0, idleControlOutput.size() * sizeof (uint64_t));
        idleControlOutput[0] = (uint64_t { urids.map (LV2_ATOM__Chunk) } << 32) | (idleControlOutput.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
    }

    void restore (Input& input)
    {
        std::vector<StateEntry> entries;
        const auto numEntries = input.byte() % 5;

        for (int i = 0; i < numEntries; ++i)
        {
            StateEntry entry;
            entry.key = input.byte();
            entry.type = input.byte();
            entry.flags = input.byte();
            entry.size = input.read<uint16_t>() % 4097u;
            entry.value.assign (entry.size / 8 + 1, 0);
            input.copy (reinterpret_cast<uint8_t*> (entry.value.data()), entry.size);
            entries.push_back (std::move (entry));
        }

        restoreFrom (entries);
    }

    void save()
    {
        saved.clear();
        const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t valueSize, uint32_t type, uint32_t flags) -> LV2_State_Status {
            if (value == nullptr && valueSize != 0)
                fail ("the plug-in stored a value of no address");

            StateEntry entry { key, type, flags, std::vector<uint64_t> (valueSize / 8 + 1, 0), valueSize };

            if (valueSize != 0)
                std::memcpy (entry.value.data(), value, valueSize);

            static_cast<Host*> (h)->saved.push_back (std::move (entry));
            return LV2_STATE_SUCCESS;
        };

        if (const auto* state = stateInterface())
            state->save (handle, store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    }

    void restoreSaved()
    {
        const auto copy = saved;
        restoreFrom (copy);
    }

    void cleanup()
    {
        if (handle == nullptr)
            return;

        deactivate();
        library.descriptor->cleanup (handle);
        handle = nullptr;
    }

private:
    void connectPort (Port port, bool partner)
    {
        library.descriptor->connect_port (handle, port, bufferFor (port, partner));
        connected[port] = true;
    }

    void* bufferFor (Port port, bool partner)
    {
        switch (port)
        {
            case audioIn1:
            case audioOut1:
                return audio[(port == audioIn1) != partner ? 0 : 2].data();
            case audioIn2:
            case audioOut2:
                return audio[(port == audioIn2) != partner ? 1 : 3].data();
            case controlIn:
                return idleControlInput.data();
            case controlOut:
                return idleControlOutput.data();
            case latency:
                return &latencyValue;
            case freeWheeling:
                return &freeWheelingValue;
            case enabled:
                return &enabledValue;
            case useHostControl:
                return partner ? nullptr : &useHostValue;
            case manualBpmControl:
                return partner ? nullptr : &manualBpmValue;
            case numPorts:
                break;
        }

        return nullptr;
    }

    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (library.descriptor->extension_data (LV2_STATE__interface));
    }

    void restoreFrom (const std::vector<StateEntry>& entries)
    {
        restoring = &entries;
        const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* valueSize, uint32_t* type, uint32_t* flags) -> const void* {
            for (const auto& entry : *static_cast<Host*> (h)->restoring)
            {
                if (entry.key != key)
                    continue;

                *valueSize = entry.size;
                *type = entry.type;
                *flags = entry.flags;
                return entry.value.data();
            }

            return nullptr;
        };

        if (const auto* state = stateInterface())
            state->restore (handle, retrieve, this, 0, features.data());

        restoring = nullptr;
    }

    // What the plug-in wrote must be a sequence a host can walk: inside the capacity it was
    // given, each event whole inside the sequence.
    void checkOutput (const ExactBuffer& output, uint32_t capacity)
    {
        LV2_Atom header;
        std::memcpy (&header, output.bytes.get(), sizeof (header));

        if (header.type != urids.map (LV2_ATOM__Sequence))
            return;

        if (header.size > capacity || header.size < sizeof (LV2_Atom_Sequence_Body))
            fail ("the output sequence's size is not inside the capacity the host gave");

        const auto* body = output.bytes.get() + sizeof (LV2_Atom);

        for (size_t offset = sizeof (LV2_Atom_Sequence_Body); offset < header.size;)
        {
            if (header.size - offset < sizeof (LV2_Atom_Event))
                fail ("an output event's header runs past its sequence");

            LV2_Atom_Event event;
            std::memcpy (&event, body + offset, sizeof (event));

            if (event.body.size > header.size - offset - sizeof (LV2_Atom_Event))
                fail ("an output event's body runs past its sequence");

            offset += sizeof (LV2_Atom_Event) + ((size_t { event.body.size } + 7) & ~size_t { 7 });
        }
    }

    const Lv2Library& library;
    UridMap urids;
    LV2_URID_Unmap unmap { &urids, [] (LV2_URID_Unmap_Handle h, LV2_URID urid) {
                              thread_local std::string text;
                              text = static_cast<UridMap*> (h)->unmap (urid);
                              return text.c_str();
                          } };

    std::vector<std::vector<uint64_t>> optionValues;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature fixedFeature { LV2_BUF_SIZE__fixedBlockLength, nullptr };
    LV2_Feature powerOf2Feature { LV2_BUF_SIZE__powerOf2BlockLength, nullptr };
    std::vector<const LV2_Feature*> features { nullptr };

    LV2_Handle handle = nullptr;
    bool activated = false;
    std::array<bool, numPorts> connected {};

    std::vector<float> audio[4];
    std::vector<uint64_t> idleControlInput = std::vector<uint64_t> (2, 0);
    std::vector<uint64_t> idleControlOutput = std::vector<uint64_t> (64, 0);
    float latencyValue = 0.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;
    float useHostValue = 1.0f, manualBpmValue = 120.0f;

    std::vector<StateEntry> saved;
    const std::vector<StateEntry>* restoring = nullptr;
};

const Lv2Library* library = nullptr;
std::unique_ptr<Host> keeper;

// jalv's features (urid:map and unmap, options, bounded block length) with a block length of 4096
// as an atom:Int, in the layout of an instantiate call.
constexpr uint8_t jalvLike[] { 0x0f, 1, 36, 0, 5, 4, 0x00, 0x10, 0x00, 0x00 };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static const Lv2Library opened (bundlePath());

    if (opened.descriptor == nullptr)
        fail ("no lv2_descriptor in the bundle");

    library = &opened;

    // One instance lives as long as the process, as in a host with another instance open: the
    // framework's message thread and singletons then live too, rather than start and stop with
    // every input's instances (eight times the inputs a second).
    keeper = std::make_unique<Host> (opened);
    Input defaults (jalvLike, sizeof (jalvLike));
    keeper->instantiate (defaults);

    if (! keeper->isInstantiated())
        fail ("a host's usual features gave no instance");

    // It goes at exit before the bundle's statics, which must all exist by then: a first input's
    // calls make those the framework makes on demand, so the handler runs before they go.
    // A block of 512 samples with an empty sequence, save, restore what was saved, clean up.
    static constexpr uint8_t firstCalls[] { 4, 0x00, 0x02, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 7, 8 };
    LLVMFuzzerTestOneInput (firstCalls, sizeof (firstCalls));
    std::atexit ([] { keeper.reset(); });

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Input input (data, size);
    Host host (*library);

    while (! input.atEnd())
    {
        const auto call = input.byte() % 9;

        // Any call but the first needs an instance: a host makes one as jalv does.
        if (call != 0 && ! host.isInstantiated())
        {
            Input defaults (jalvLike, sizeof (jalvLike));
            host.instantiate (defaults);

            if (! host.isInstantiated())
                fail ("a host's usual features gave no instance");
        }

        switch (call)
        {
            case 0:
                host.instantiate (input);
                break;
            case 1:
                host.connect (input);
                break;
            case 2:
                host.activate();
                break;
            case 3:
                host.deactivate();
                break;
            case 4:
                host.run (input);
                break;
            case 5:
                host.restore (input);
                break;
            case 6:
                host.save();
                break;
            case 7:
                host.restoreSaved();
                break;
            default:
                host.cleanup();
                break;
        }
    }

    return 0;
}
