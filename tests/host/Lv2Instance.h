#pragma once

// An LV2 host's side of the bundle under test, driven through the bundle's own entry points
// (lv2_descriptor, lv2ui_descriptor): the options, features, ports and messages are the host's.
#include "HostedBundle.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wcast-align", "-Wsign-conversion", "-Wzero-as-null-pointer-constant", "-Wold-style-cast", "-Wcast-qual", "-Wconversion", "-Wshorten-64-to-32", "-Wimplicit-int-conversion", "-Wnullability-extension", "-Wparentheses")
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "support/Lv2Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A saved state as a host keeps it: each value by its key's URI, with its type's URI and bytes.
using SavedLv2State = std::map<std::string, std::pair<std::string, std::string>>;

// A value the plug-in reported with patch:Set: its atom type and the number it carries.
struct ReportedValue
{
    LV2_URID type;
    double value;
};

// The bundle under test's library.
class Lv2Module : public Lv2Library
{
public:
    Lv2Module()
        : Lv2Library (bundleUnderTest().path.toStdString())
    {
    }
};

// One plug-in instance with its features, ports and buffers, run a block at a time.
class Lv2Instance
{
public:
    static constexpr double sampleRate = 48000.0;

    explicit Lv2Instance (std::optional<OptionValue> maxBlockLength = OptionValue::of<int32_t> (LV2_ATOM__Int, 4096),
                          std::vector<std::pair<const char*, OptionValue>> otherOptions = {})
        : storedOptions (std::move (otherOptions))
    {
        // Without a value the option is left out entirely, so the plug-in sees a host that gives
        // no maximum block length.
        if (maxBlockLength.has_value())
            storedOptions.emplace_back (LV2_BUF_SIZE__maxBlockLength, std::move (*maxBlockLength));

        // Each option points at bytes held by storedOptions, which therefore is complete before
        // this loop and isn't changed after it.
        for (const auto& [key, value] : storedOptions)
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (key), static_cast<uint32_t> (value.bytes.size()), map (value.type), value.bytes.data() });

        // LV2 ends the option list with an entry of zero key and null value. The list's address is
        // taken only after this, as push_back may move the array.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        optionsFeature.data = options.data();

        lv2_atom_forge_init (&forge, &urids.feature);

        if (module.descriptor != nullptr)
        {
            const auto bundle = juce::File (bundleUnderTest().path).getFullPathName() + "/";
            handle = module.descriptor->instantiate (module.descriptor, sampleRate, bundle.toRawUTF8(), features);
        }

        // Allocated once at full size, so the pointers given to connect_port stay good for later
        // blocks of any length up to maximumBlock.
        for (auto& channel : audio)
            channel.resize (maximumBlock);
    }

    ~Lv2Instance()
    {
        if (handle == nullptr)
            return;

        // LV2 allows deactivate only after activate, and cleanup comes last. Members outlive this
        // body, so the library and features are still there for both calls.
        if (activated)
            module.descriptor->deactivate (handle);

        module.descriptor->cleanup (handle);
    }

    bool isValid() const { return handle != nullptr; }

    // What an editor of this instance is given (instance-access, urid:map).
    LV2_Handle getHandle() const { return handle; }
    LV2_URID_Map* getUridMap() { return &urids.feature; }

    LV2_URID map (const char* uri) { return urids.map (uri); }

    void connectAll()
    {
        for (auto port : { audioIn1, audioIn2, audioOut1, audioOut2 })
            connect (port);

        connect (controlIn);
        connect (controlOut);
        connect (latency);
        connect (freeWheeling);
        connect (enabled);
        connect (useHostControl);
        connect (manualBpmControl);
    }

    // What the host holds in a parameter's control port, read by the plug-in at the next block.
    void setControl (Port port, float value) { (port == useHostControl ? useHostValue : manualBpmValue) = value; }

    void connect (Port port)
    {
        controlInputConnected = controlInputConnected || port == controlIn;
        module.descriptor->connect_port (handle, port, bufferFor (port));
    }

    void activate()
    {
        module.descriptor->activate (handle);
        activated = true;
    }

    // Events for the next block's control input, each an atom:Object made by the caller.
    template <typename Write>
    void addEvent (Write&& write)
    {
        // Only the writer is kept here; it runs in writeControlInput, once the forge points at the
        // control input.
        pendingEvents.emplace_back (std::forward<Write> (write));
    }

    void addPatchGet()
    {
        addEvent ([this] {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Get));
            lv2_atom_forge_pop (&forge, &frame);
        });
    }

    // A Bool is written as a switch, on above 0.5; any other type is written as a float. The
    // parameter pointer is kept until the next run, so its text has to last that long.
    void addPatchSet (const char* parameter, LV2_URID type, double value)
    {
        addEvent ([this, parameter, type, value] {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, map (parameterUri (parameter).toRawUTF8()));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__value));

            if (type == forge.Bool)
                lv2_atom_forge_bool (&forge, value > 0.5);
            else
                lv2_atom_forge_float (&forge, static_cast<float> (value));

            lv2_atom_forge_pop (&forge, &frame);
        });
    }

    // The next block's control input as the bytes of its atom:Sequence body, the sizes inside as
    // the caller wrote them, and what the host's buffer holds past the sequence (a host reusing
    // its buffer leaves an earlier block's bytes there).
    void setControlInputBody (std::vector<uint8_t> body, std::vector<uint8_t> bytesAfter = {})
    {
        rawControlInput = std::move (body);
        bytesAfterControlInput = std::move (bytesAfter);
    }

    // The room the host gives the output sequence's body, at most the buffer's (as LV2 hosts
    // do it, the host writes it into the sequence's size).
    void setOutputCapacity (uint32_t bytes) { outputCapacity = std::min (bytes, maximumOutputCapacity); }

    // Runs one block and returns the values the plug-in reported in it, by parameter id.
    std::map<juce::String, ReportedValue> run (uint32_t numSamples)
    {
        writeControlInput();

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (controlOutput.data());
        out->atom.size = outputCapacity;
        out->atom.type = map (LV2_ATOM__Chunk);

        module.descriptor->run (handle, numSamples);
        return readReportedValues();
    }

    bool lastBlockSaidTheStateChanged() const { return stateChangedInLastBlock; }

    // Whether every event of the last block's output lay whole inside its sequence, which lay
    // inside the room the host gave it; the values and MIDI events are those read up to the first
    // that did not.
    bool lastOutputWasWhole() const { return outputWasWhole; }

    // The MIDI events of the last block's output, each as its bytes.
    const std::vector<std::vector<uint8_t>>& lastBlocksMidi() const { return midiInLastBlock; }

    std::vector<float>& channel (Port port) { return audio[static_cast<size_t> (port)]; }

    // The plug-in's state as a host stores it, and restoring one, through the state interface.
    SavedLv2State saveState()
    {
        SavedLv2State stored;
        // Captures nothing, since the C interface takes a plain function pointer; the instance
        // arrives as the handle and the target map through storing. Keys and types are saved as
        // URIs because URID numbers hold only within one UridMap, and a state may be restored into
        // another instance.
        auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) -> LV2_State_Status {
            auto& self = *static_cast<Lv2Instance*> (h);
            (*self.storing)[self.urids.unmap (key)] = { self.urids.unmap (type), std::string (static_cast<const char*> (value), size) };
            return LV2_STATE_SUCCESS;
        };

        storing = &stored;

        if (auto* state = stateInterface())
            state->save (handle, store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);

        storing = nullptr;
        return stored;
    }

    LV2_State_Status restoreState (const SavedLv2State& stored)
    {
        // The URIs become this instance's own numbers. The values stay in a member because
        // retrieve returns pointers into them, which remain good until the next restoreState
        // clears the map.
        restoring.clear();

        for (const auto& [key, value] : stored)
            restoring[map (key.c_str())] = { map (value.first.c_str()), value.second };

        auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
            const auto& values = static_cast<Lv2Instance*> (h)->restoring;
            const auto found = values.find (key);

            if (found == values.end())
                return nullptr;

            *size = found->second.second.size();
            *type = found->second.first;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return found->second.second.data();
        };

        auto* state = stateInterface();
        return state != nullptr ? state->restore (handle, retrieve, this, 0, features) : LV2_STATE_ERR_UNKNOWN;
    }

    static juce::String parameterUri (const juce::String& id) { return lv2Uri + ":" + id; }

    static constexpr uint32_t maximumBlock = 8192;

private:
    void* bufferFor (Port port)
    {
        switch (port)
        {
            case controlIn:
                return controlInput.data();
            case controlOut:
                return controlOutput.data();
            case latency:
                return &latencyValue;
            case freeWheeling:
                return &freeWheelingValue;
            case enabled:
                return &enabledValue;
            case useHostControl:
                return &useHostValue;
            case manualBpmControl:
                return &manualBpmValue;
            case audioIn1:
            case audioIn2:
            case audioOut1:
            case audioOut2:
            case numPorts:
                break;
        }

        return audio[static_cast<size_t> (port)].data();
    }

    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (module.descriptor->extension_data (LV2_STATE__interface));
    }

    void writeControlInput()
    {
        if (rawControlInput.has_value() && controlInputConnected)
        {
            // A buffer of just the size, so that a read past it is one past the host's memory.
            const auto total = sizeof (LV2_Atom) + rawControlInput->size() + bytesAfterControlInput.size();
            rawControlBuffer.assign ((total + sizeof (uint64_t) - 1) / sizeof (uint64_t), 0);
            auto* bytes = reinterpret_cast<uint8_t*> (rawControlBuffer.data());
            const LV2_Atom header { static_cast<uint32_t> (rawControlInput->size()), map (LV2_ATOM__Sequence) };
            std::memcpy (bytes, &header, sizeof (header));
            const auto end = std::copy (rawControlInput->begin(), rawControlInput->end(), bytes + sizeof (header));
            std::copy (bytesAfterControlInput.begin(), bytesAfterControlInput.end(), end);
            module.descriptor->connect_port (handle, controlIn, rawControlBuffer.data());
            rawControlInput.reset();
            return;
        }

        if (controlInputConnected)
            module.descriptor->connect_port (handle, controlIn, controlInput.data());

        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlInput.data()), controlInput.size() * sizeof (controlInput[0]));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& write : pendingEvents)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            write();
        }

        lv2_atom_forge_pop (&forge, &sequence);
        pendingEvents.clear();
    }

    std::map<juce::String, ReportedValue> readReportedValues()
    {
        std::map<juce::String, ReportedValue> values;
        stateChangedInLastBlock = false;
        midiInLastBlock.clear();

        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (controlOutput.data());

        if (out->atom.type != map (LV2_ATOM__Sequence))
            return values;

        outputWasWhole = out->atom.size <= outputCapacity && out->atom.size >= sizeof (LV2_Atom_Sequence_Body);
        const auto size = outputWasWhole ? size_t { out->atom.size } : size_t { 0 };

        for (auto offset = sizeof (LV2_Atom_Sequence_Body); offset < size;)
        {
            const auto* event = reinterpret_cast<const LV2_Atom_Event*> (reinterpret_cast<const uint8_t*> (&out->body) + offset);

            if (size - offset < sizeof (LV2_Atom_Event) || event->body.size > size - offset - sizeof (LV2_Atom_Event))
            {
                outputWasWhole = false;
                break;
            }

            offset += sizeof (LV2_Atom_Event) + lv2_atom_pad_size (event->body.size);

            if (event->body.type == map (LV2_MIDI__MidiEvent))
            {
                const auto* data = reinterpret_cast<const uint8_t*> (event + 1);
                midiInLastBlock.emplace_back (data, data + event->body.size);
            }

            if (event->body.type != forge.Object)
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype == map (LV2_STATE__StateChanged))
                stateChangedInLastBlock = true;

            if (object->body.otype != map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);

            if (property == nullptr || value == nullptr || property->type != forge.URID)
                continue;

            const auto id = juce::String (urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body)).fromLastOccurrenceOf (":", false, false);

            if (value->type == forge.Float)
                values[id] = { value->type, reinterpret_cast<const LV2_Atom_Float*> (value)->body };
            else if (value->type == forge.Bool)
                values[id] = { value->type, static_cast<double> (reinterpret_cast<const LV2_Atom_Bool*> (value)->body) };
            else
                values[id] = { value->type, std::numeric_limits<double>::quiet_NaN() };
        }

        return values;
    }

    Lv2Module module;
    UridMap urids;
    std::vector<std::pair<const char*, OptionValue>> storedOptions;
    std::vector<LV2_Options_Option> options;

    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // Ends with null, as LV2 expects; the same list goes to instantiate, save and restore.
    const LV2_Feature* features[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    LV2_Handle handle = nullptr;
    bool activated = false;

    LV2_Atom_Forge forge {};
    std::vector<std::function<void()>> pendingEvents;

    // 64-bit words, so the sequences are aligned as the atom functions expect.
    std::vector<uint64_t> controlInput = std::vector<uint64_t> (2048);
    std::vector<uint64_t> controlOutput = std::vector<uint64_t> (2048);
    static constexpr uint32_t maximumOutputCapacity = 2048 * sizeof (uint64_t) - sizeof (LV2_Atom);
    uint32_t outputCapacity = maximumOutputCapacity;
    bool outputWasWhole = true;
    float latencyValue = 0.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;

    // As a host starts them: at the defaults the description gives.
    float useHostValue = 1.0f, manualBpmValue = 120.0f;
    std::vector<float> audio[4];
    bool stateChangedInLastBlock = false;
    std::vector<std::vector<uint8_t>> midiInLastBlock;
    std::optional<std::vector<uint8_t>> rawControlInput;
    std::vector<uint8_t> bytesAfterControlInput;
    std::vector<uint64_t> rawControlBuffer;
    bool controlInputConnected = false;

    SavedLv2State* storing = nullptr;
    std::map<LV2_URID, std::pair<LV2_URID, std::string>> restoring;
};
