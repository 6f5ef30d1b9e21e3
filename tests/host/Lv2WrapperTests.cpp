// The LV2 bundle driven through its own entry point, lv2_descriptor, the way an LV2 host does it:
// the options, features, ports and messages are the host's, so cases a host library would not
// make (Audacity's options, unconnected ports) can be made here.
#include "Lv2Instance.h"
#include "support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{

struct Lv2WrapperTest : ::testing::Test
{
    void SetUp() override { ASSERT_NE (Lv2Module().descriptor, nullptr) << "no lv2_descriptor in " << bundleUnderTest().path; }
};

void fillInput (Lv2Instance& instance, uint32_t numSamples)
{
    for (auto port : { audioIn1, audioIn2 })
        for (uint32_t i = 0; i < numSamples; ++i)
            instance.channel (port)[i] = 0.25f * std::sin (0.01f * static_cast<float> (i)) + (port == audioIn2 ? 0.5f : 0.0f);
}

void expectAudioPassedThrough (Lv2Instance& instance, uint32_t numSamples)
{
    for (auto [in, out] : { std::pair { audioIn1, audioOut1 }, std::pair { audioIn2, audioOut2 } })
        for (uint32_t i = 0; i < numSamples; ++i)
            ASSERT_EQ (instance.channel (out)[i], instance.channel (in)[i]) << "port " << out << " sample " << i;
}

// Audacity 3.2 gives its block lengths as atom:Int of 8 bytes; other hosts pass 4 bytes, an
// atom:Long, a float, or nothing readable. Each is an instance that processes audio, and blocks up
// to the length the host promised (and past it, should a host break its promise) pass unchanged.
using Lv2Instantiation = Lv2WrapperTest;

TEST_F (Lv2Instantiation, EveryReadableOrUnreadableBlockLengthGivesAWorkingInstance)
{
    struct Case
    {
        const char* what;
        std::optional<OptionValue> maxBlockLength;
        uint32_t block;
    };

    const Case cases[] {
        { "atom:Int of 4 bytes, 1024", OptionValue::of<int32_t> (LV2_ATOM__Int, 1024), 1024 },
        { "atom:Int of 4 bytes, 1048576", OptionValue::of<int32_t> (LV2_ATOM__Int, 1048576), 4096 },
        { "Audacity's atom:Int of 8 bytes, 1024", OptionValue::of<int64_t> (LV2_ATOM__Int, 1024), 1024 },
        { "Audacity's atom:Int of 8 bytes, 1048576", OptionValue::of<int64_t> (LV2_ATOM__Int, 1048576), 4096 },
        { "atom:Long", OptionValue::of<int64_t> (LV2_ATOM__Long, 2048), 2048 },
        { "atom:Float", OptionValue::of<float> (LV2_ATOM__Float, 512.0f), 512 },
        { "atom:Float NaN", OptionValue::of<float> (LV2_ATOM__Float, std::numeric_limits<float>::quiet_NaN()), 512 },
        { "atom:Double infinity", OptionValue::of<double> (LV2_ATOM__Double, std::numeric_limits<double>::infinity()), 512 },
        { "atom:Int of 2 bytes", OptionValue::of<int16_t> (LV2_ATOM__Int, 512), 512 },
        { "an atom:String", OptionValue { LV2_ATOM__String, { '5', '1', '2', '\0' } }, 512 },
        { "zero", OptionValue::of<int32_t> (LV2_ATOM__Int, 0), 256 },
        { "-1", OptionValue::of<int32_t> (LV2_ATOM__Int, -1), 256 },
        { "2^40 as atom:Long", OptionValue::of<int64_t> (LV2_ATOM__Long, int64_t { 1 } << 40), 4096 },
        { "missing", std::nullopt, 1024 },
        { "a block longer than promised", OptionValue::of<int32_t> (LV2_ATOM__Int, 64), Lv2Instance::maximumBlock },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2Instance instance (c.maxBlockLength);
        EXPECT_TRUE (instance.isValid());

        if (! instance.isValid())
            continue;

        instance.connectAll();
        instance.activate();

        for (int block = 0; block < 2; ++block)
        {
            fillInput (instance, c.block);
            instance.run (c.block);
            expectAudioPassedThrough (instance, c.block);
        }
    }
}

TEST_F (Lv2Instantiation, AudacitysOptionsInstantiate)
{
    Lv2Instance instance (OptionValue::of<int64_t> (LV2_ATOM__Int, 8192),
                          { { LV2_BUF_SIZE__sequenceSize, OptionValue::of<int32_t> (LV2_ATOM__Int, 8192) },
                            { LV2_BUF_SIZE__minBlockLength, OptionValue::of<int64_t> (LV2_ATOM__Int, 1) },
                            { LV2_BUF_SIZE__nominalBlockLength, OptionValue::of<int64_t> (LV2_ATOM__Int, 8192) },
                            { LV2_PARAMETERS__sampleRate, OptionValue::of<float> (LV2_ATOM__Float, 44100.0f) } });
    EXPECT_TRUE (instance.isValid());
}

// Out of the LV2 contract (no port of the plug-in is optional), but a host that runs an instance
// before connecting everything gets silence for what it left out, not a crash.
using Lv2UnconnectedPorts = Lv2WrapperTest;

TEST_F (Lv2UnconnectedPorts, AnInstanceRunsWithAnyPortLeftUnconnected)
{
    struct Case
    {
        const char* what;
        std::vector<Port> connected;
    };

    const Case cases[] {
        { "nothing connected", {} },
        { "audio only", { audioIn1, audioIn2, audioOut1, audioOut2 } },
        { "control sequences only", { controlIn, controlOut } },
        { "inputs only", { audioIn1, audioIn2, controlIn } },
        { "outputs only", { audioOut1, audioOut2, controlOut } },
        { "one input and one output missing", { audioIn1, audioOut2, controlIn, controlOut, latency, freeWheeling, enabled } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2Instance instance;
        ASSERT_TRUE (instance.isValid());

        for (auto port : c.connected)
            instance.connect (port);

        instance.activate();
        fillInput (instance, 512);

        for (int block = 0; block < 3; ++block)
            instance.run (512);

        const auto has = [&] (Port port) { return std::find (c.connected.begin(), c.connected.end(), port) != c.connected.end(); };

        for (auto [in, out] : { std::pair { audioIn1, audioOut1 }, std::pair { audioIn2, audioOut2 } })
        {
            if (! has (out))
                continue;

            // An input left out is silence.
            for (uint32_t i = 0; i < 512; ++i)
                ASSERT_EQ (instance.channel (out)[i], has (in) ? instance.channel (in)[i] : 0.0f) << "port " << out << " sample " << i;
        }
    }
}

// LV2 hosts learn the parameters' values only from patch:Set messages the plug-in sends: with the
// first block of a new instance, after a state is restored, and when the host asks with patch:Get.
struct Lv2ParameterValues : Lv2WrapperTest
{
    void SetUp() override
    {
        Lv2WrapperTest::SetUp();
        ASSERT_TRUE (instance.isValid());
        instance.connectAll();
        instance.activate();
    }

    static void expectValues (const std::map<juce::String, ReportedValue>& reported, double manualBpm, bool useHost, Lv2Instance& instance)
    {
        ASSERT_EQ (reported.size(), 2u);
        ASSERT_EQ (reported.count ("manualBpm"), 1u);
        ASSERT_EQ (reported.count ("useHost"), 1u);

        // Of the types the description gives their ranges: a float and a switch.
        EXPECT_EQ (reported.at ("manualBpm").type, instance.map (LV2_ATOM__Float));
        EXPECT_NEAR (reported.at ("manualBpm").value, manualBpm, 1.0e-3);
        EXPECT_EQ (reported.at ("useHost").type, instance.map (LV2_ATOM__Bool));
        EXPECT_EQ (reported.at ("useHost").value, useHost ? 1.0 : 0.0);
    }

    Lv2Instance instance;
};

TEST_F (Lv2ParameterValues, AreSentWithTheFirstBlockAndWhenTheHostAsks)
{
    expectValues (instance.run (256), 120.0, true, instance);

    EXPECT_TRUE (instance.run (256).empty()) << "a block with nothing to tell sends nothing";

    instance.addPatchGet();
    expectValues (instance.run (256), 120.0, true, instance);
    EXPECT_TRUE (instance.run (256).empty());
}

TEST_F (Lv2ParameterValues, ValuesSetByTheHostComeBackWhenItAsks)
{
    instance.run (256);
    instance.addPatchSet ("manualBpm", instance.map (LV2_ATOM__Float), 97.25);
    instance.addPatchSet ("useHost", instance.map (LV2_ATOM__Bool), 0.0);
    EXPECT_TRUE (instance.run (256).empty()) << "the host knows what it set";

    instance.addPatchGet();
    expectValues (instance.run (256), 97.25, false, instance);

    // A switch set as a float, as hosts that read the range as a number do.
    instance.addPatchSet ("useHost", instance.map (LV2_ATOM__Float), 1.0);
    instance.addPatchGet();
    expectValues (instance.run (256), 97.25, true, instance);
}

TEST_F (Lv2ParameterValues, AreSentAfterAStateIsRestored)
{
    instance.run (256);
    instance.addPatchSet ("manualBpm", instance.map (LV2_ATOM__Float), 97.25);
    instance.addPatchSet ("useHost", instance.map (LV2_ATOM__Bool), 0.0);
    instance.run (256);
    const auto saved = instance.saveState();
    ASSERT_FALSE (saved.empty());

    // A session reopened: a fresh instance told its first values, then the state restored.
    Lv2Instance reopened;
    ASSERT_TRUE (reopened.isValid());
    reopened.connectAll();
    reopened.activate();
    expectValues (reopened.run (256), 120.0, true, reopened);

    EXPECT_EQ (reopened.restoreState (saved), LV2_STATE_SUCCESS);
    expectValues (reopened.run (256), 97.25, false, reopened);

    // The same state again changes no value, and the host still hears them all.
    reopened.restoreState (saved);
    expectValues (reopened.run (256), 97.25, false, reopened);
}

TEST_F (Lv2ParameterValues, ADamagedStateLeavesTheValuesAndTellsThem)
{
    instance.run (256);
    instance.addPatchSet ("manualBpm", instance.map (LV2_ATOM__Float), 88.5);
    instance.run (256);

    const auto stateKey = (lv2Uri + ":StateString").toStdString();

    for (const auto* text : { "-1.AAAA", "4294967295.AAAA", "99999999999.AAAA", "3.AAAAAAAAAAAAAAAA", "", "not base 64 at all" })
    {
        SCOPED_TRACE (text);
        instance.restoreState ({ { stateKey, { LV2_ATOM__String, std::string (text) + '\0' } } });
        expectValues (instance.run (256), 88.5, true, instance);
    }
}

// Each parameter is also a control port, which hosts' generic panels show and set. A value the host
// writes is taken at the next block, within the parameter's range; one it leaves alone never
// undoes what the editor, a patch:Set or a restored state set since.
using Lv2ParameterPorts = Lv2ParameterValues;

TEST_F (Lv2ParameterPorts, AValueTheHostWritesIsTakenWithinTheRange)
{
    struct Case
    {
        const char* what;
        Port port;
        float written;
        double manualBpm;
        bool useHost;
    };

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // In order: each case starts from the values the one before left.
    const Case cases[] {
        { "a tempo", manualBpmControl, 97.25f, 97.25, true },
        { "the switch off", useHostControl, 0.0f, 97.25, false },
        { "the switch on at any value above zero", useHostControl, 0.3f, 97.25, true },
        { "the switch off at a negative value", useHostControl, -1.0f, 97.25, false },
        { "the switch left as it is by a NaN", useHostControl, nan, 97.25, false },
        { "a tempo below the minimum", manualBpmControl, 5.0f, 20.0, false },
        { "a tempo past the maximum", manualBpmControl, 1.0e9f, 300.0, false },
        { "a tempo left as it is by a NaN", manualBpmControl, nan, 300.0, false },
        { "minus infinity", manualBpmControl, -infinity, 20.0, false },
        { "infinity", manualBpmControl, infinity, 300.0, false },
        { "the largest float", manualBpmControl, std::numeric_limits<float>::max(), 300.0, false },
        { "the smallest subnormal", manualBpmControl, std::numeric_limits<float>::denorm_min(), 20.0, false },
        { "back within the range", manualBpmControl, 133.5f, 133.5, false },
    };

    instance.run (256);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        instance.setControl (c.port, c.written);
        instance.run (256);
        instance.addPatchGet();
        expectValues (instance.run (256), c.manualBpm, c.useHost, instance);
    }
}

TEST_F (Lv2ParameterPorts, APortTheHostLeavesAloneKeepsWhatElseSetTheValue)
{
    instance.setControl (manualBpmControl, 100.0f);
    instance.run (256);

    // An edit through the properties, as the editor's own changes are, holds block after block.
    instance.addPatchSet ("manualBpm", instance.map (LV2_ATOM__Float), 97.25);
    instance.addPatchSet ("useHost", instance.map (LV2_ATOM__Bool), 0.0);

    for (int block = 0; block < 4; ++block)
        instance.run (256);

    instance.addPatchGet();
    expectValues (instance.run (256), 97.25, false, instance);

    // So does a restored state, until the host writes a value of its own.
    Lv2Instance other;
    ASSERT_TRUE (other.isValid());
    other.connectAll();
    other.activate();
    other.addPatchSet ("manualBpm", instance.map (LV2_ATOM__Float), 88.0);
    other.run (256);
    instance.restoreState (other.saveState());
    instance.run (256);
    instance.addPatchGet();
    expectValues (instance.run (256), 88.0, true, instance);

    instance.setControl (manualBpmControl, 110.0f);
    instance.run (256);
    instance.addPatchGet();
    expectValues (instance.run (256), 110.0, true, instance);
}

// A session saved by 0.1.11 holds no value for the ports, so the host starts them at their defaults
// while the state holds another tempo: the state's values are the ones in force.
TEST_F (Lv2ParameterPorts, AStateSavedBeforeThePortsLoadsWithItsValues)
{
    const auto text = juce::File (ORBIVEX_HOST_STATES_DIR "/orbivex-0.1.11.lv2state").loadFileAsString();
    const auto stateString = text.fromFirstOccurrenceOf ("StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    ASSERT_TRUE (stateString.isNotEmpty());

    Lv2Instance reopened;
    ASSERT_TRUE (reopened.isValid());
    reopened.connectAll();
    ASSERT_EQ (reopened.restoreState ({ { (lv2Uri + ":StateString").toStdString(), { LV2_ATOM__String, stateString.toStdString() + '\0' } } }), LV2_STATE_SUCCESS);
    reopened.activate();

    for (int block = 0; block < 3; ++block)
        reopened.run (256);

    reopened.addPatchGet();
    expectValues (reopened.run (256), 97.25, false, reopened);
}

TEST_F (Lv2ParameterPorts, PortsLeftUnconnectedLeaveTheValues)
{
    Lv2Instance partly;
    ASSERT_TRUE (partly.isValid());

    for (auto port : { audioIn1, audioIn2, audioOut1, audioOut2, controlIn, controlOut })
        partly.connect (port);

    partly.activate();
    partly.addPatchSet ("manualBpm", partly.map (LV2_ATOM__Float), 97.25);
    partly.run (256);

    // Connected later, at the value the host holds.
    partly.connect (useHostControl);
    partly.setControl (useHostControl, 0.0f);
    partly.run (256);
    partly.addPatchGet();
    expectValues (partly.run (256), 97.25, false, partly);
}

// Atoms laid out a field at a time, so that every size in them is whatever a case needs.
struct AtomBytes
{
    template <typename T>
    AtomBytes& add (T value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (&value);
        data.insert (data.end(), bytes, bytes + sizeof (T));
        return *this;
    }

    AtomBytes& then (const AtomBytes& more)
    {
        data.insert (data.end(), more.data.begin(), more.data.end());
        return *this;
    }

    AtomBytes& padded()
    {
        data.resize ((data.size() + 7) & ~size_t { 7 });
        return *this;
    }

    // The first count bytes, and the ones after them.
    std::vector<uint8_t> first (size_t count) const { return { data.begin(), data.begin() + static_cast<std::ptrdiff_t> (count) }; }
    std::vector<uint8_t> after (size_t count) const { return { data.begin() + static_cast<std::ptrdiff_t> (count), data.end() }; }

    std::vector<uint8_t> data;
};

AtomBytes property (uint32_t key, uint32_t size, uint32_t type, const AtomBytes& body)
{
    return AtomBytes().add (key).add (uint32_t { 0 }).add (size).add (type).then (body).padded();
}

AtomBytes floatProperty (uint32_t key, uint32_t type, float value)
{
    return property (key, sizeof (float), type, AtomBytes().add (value));
}

// An object's body: its id and type, then its properties.
AtomBytes objectBody (uint32_t objectType, const AtomBytes& properties)
{
    return AtomBytes().add (uint32_t { 0 }).add (objectType).then (properties);
}

AtomBytes event (uint32_t size, uint32_t type, const AtomBytes& body, int64_t frames = 0)
{
    return AtomBytes().add (frames).add (size).add (type).then (body).padded();
}

AtomBytes event (uint32_t type, const AtomBytes& body)
{
    return event (static_cast<uint32_t> (body.data.size()), type, body);
}

// A sequence's body: its time unit and padding, then its events.
AtomBytes sequenceOf (const AtomBytes& events)
{
    return AtomBytes().add (uint32_t { 0 }).add (uint32_t { 0 }).then (events);
}

// What a host sends to set a parameter, with the property and value as the framework's editor
// writes them.
AtomBytes manualBpmPatchSet (Lv2Instance& instance, float bpm, const char* objectType = LV2_ATOM__Object)
{
    const auto properties = AtomBytes()
                                .then (property (instance.map (LV2_PATCH__property), sizeof (LV2_URID), instance.map (LV2_ATOM__URID), AtomBytes().add (instance.map (Lv2Instance::parameterUri ("manualBpm").toRawUTF8()))))
                                .then (floatProperty (instance.map (LV2_PATCH__value), instance.map (LV2_ATOM__Float), bpm));
    return event (instance.map (objectType), objectBody (instance.map (LV2_PATCH__Set), properties));
}

// The sizes in a host's control input are the host's to get right, but no size inside it may
// take the plug-in outside the sequence, or keep it reading one place for ever: an event, an
// object or a property that does not fit where it lies is skipped. Each case sets or hides a
// tempo where only a read past what it should read would find it.
using Lv2HostileControlInput = Lv2ParameterValues;

TEST_F (Lv2HostileControlInput, AnEventRunningPastItsSequenceIsSkipped)
{
    instance.run (256);

    const auto whole = manualBpmPatchSet (instance, 55.0f);
    const auto headerAndPropertyOfTheObject = sizeof (LV2_Atom_Event) + sizeof (LV2_Atom_Object_Body) + 24;
    const auto midi = instance.map (LV2_MIDI__MidiEvent);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> sequence, bytesAfter;
    };

    const Case cases[] {
        { "a patch:Set whose value lies past the sequence", sequenceOf (AtomBytes().add (whole.first (headerAndPropertyOfTheObject))).data, whole.after (headerAndPropertyOfTheObject) },
        { "a sequence ending inside an event's header", sequenceOf (AtomBytes().add (whole.first (8))).data, whole.after (8) },
        { "a sequence ending inside its own header", AtomBytes().add (uint32_t { 0 }).data, AtomBytes().add (uint32_t { 0 }).then (whole).data },
        { "a system-exclusive MIDI event of more bytes than the sequence holds",
          sequenceOf (AtomBytes().add (int64_t { 0 }).add (uint32_t { 64 }).add (midi).add (uint8_t { 0xf0 }).add (uint8_t { 1 }).add (uint8_t { 2 })).data,
          AtomBytes().add (uint8_t { 3 }).add (uint8_t { 0xf7 }).padded().data },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        instance.setControlInputBody (c.sequence, c.bytesAfter);
        instance.run (256);

        for (const auto& message : instance.lastBlocksMidi())
            EXPECT_EQ (std::count (message.begin(), message.end(), 0xf7), 0) << "a MIDI event read past its sequence";

        instance.addPatchGet();
        expectValues (instance.run (256), 120.0, true, instance);
    }
}

TEST_F (Lv2HostileControlInput, AnObjectIsReadOnlyAsFarAsItsSizeGoes)
{
    instance.run (256);

    const auto floatType = instance.map (LV2_ATOM__Float);
    const auto patchProperty = property (instance.map (LV2_PATCH__property), sizeof (LV2_URID), instance.map (LV2_ATOM__URID), AtomBytes().add (instance.map (Lv2Instance::parameterUri ("manualBpm").toRawUTF8())));
    const auto patchSet = instance.map (LV2_PATCH__Set);
    const auto object = instance.map (LV2_ATOM__Object);

    // The step past a property of 2^32 - 16 bytes wraps to zero in 32-bit arithmetic.
    const auto wrappingValue = AtomBytes().add (instance.map (LV2_PATCH__value)).add (uint32_t { 0 }).add (uint32_t { 0xfffffff0 }).add (floatType).add (55.0f).padded();

    // The value's header ends the object, its number is the next event's first bytes.
    const auto valueHeaderOnly = AtomBytes().add (instance.map (LV2_PATCH__value)).add (uint32_t { 0 }).add (uint32_t { sizeof (float) }).add (floatType);
    const auto nextEventsTimeIs55 = AtomBytes().add (55.0f).add (uint32_t { 0 }).add (uint32_t { 0 }).add (uint32_t { 0 });

    struct Case
    {
        const char* what;
        std::vector<uint8_t> sequence, bytesAfter;
    };

    const Case cases[] {
        { "a patch:Set value of 2^32 - 16 bytes", sequenceOf (event (object, objectBody (patchSet, AtomBytes().then (patchProperty).then (wrappingValue)))).data, {} },
        { "a time:Position value of 2^32 - 16 bytes",
          sequenceOf (event (object, objectBody (instance.map (LV2_TIME__Position), AtomBytes().then (floatProperty (instance.map (LV2_TIME__beatsPerMinute), floatType, 140.0f)).add (instance.map (LV2_TIME__speed)).add (uint32_t { 0 }).add (uint32_t { 0xfffffff0 }).add (floatType).add (1.0f).padded()))).data,
          {} },
        { "a patch:Set value whose number lies past the object",
          sequenceOf (event (object, objectBody (patchSet, AtomBytes().then (patchProperty).then (valueHeaderOnly))).then (nextEventsTimeIs55)).data,
          {} },
        { "a patch:Set whose object has no room for its type", sequenceOf (event (0, object, {})).data, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const HangWatchdog watchdog (c.what, 60);
        instance.setControlInputBody (c.sequence, c.bytesAfter);
        instance.run (256);

        instance.addPatchGet();
        expectValues (instance.run (256), 120.0, true, instance);
    }
}

// LV2's atom.ttl makes atom:Blank and atom:Resource deprecated kinds of atom:Object,
// which older hosts still send: each is read as an object, whatever it carries.
TEST_F (Lv2HostileControlInput, PatchSetAndPatchGetAreReadInEveryObjectType)
{
    instance.run (256);
    float bpm = 60.0f;

    for (const auto* type : { LV2_ATOM__Object, LV2_ATOM__Blank, LV2_ATOM__Resource })
    {
        SCOPED_TRACE (type);
        bpm += 10.0f;
        const auto patchGet = event (instance.map (type), objectBody (instance.map (LV2_PATCH__Get), {}));
        instance.setControlInputBody (sequenceOf (AtomBytes().then (manualBpmPatchSet (instance, bpm, type)).then (patchGet)).data);
        expectValues (instance.run (256), bpm, true, instance);
    }
}

// jalv sends the frame and speed alone while the transport has no bar and beat; other hosts
// send fewer keys still, or an empty position, and any key in any numeric type: one that holds no
// integer where the framework wants one is left out.
TEST_F (Lv2HostileControlInput, ATransportWithKeysLeftOutOrOutOfRangeIsRead)
{
    instance.run (256);
    const auto position = instance.map (LV2_TIME__Position);
    const auto floatType = instance.map (LV2_ATOM__Float);
    const auto doubleType = instance.map (LV2_ATOM__Double);
    const auto doubleProperty = [&] (const char* key, double value) { return property (instance.map (key), sizeof (double), doubleType, AtomBytes().add (value)); };

    const AtomBytes positions[] {
        {},
        floatProperty (instance.map (LV2_TIME__beatsPerMinute), floatType, 140.0f),
        AtomBytes().then (property (instance.map (LV2_TIME__frame), sizeof (int64_t), instance.map (LV2_ATOM__Long), AtomBytes().add (int64_t { 48000 }))).then (floatProperty (instance.map (LV2_TIME__speed), floatType, 1.0f)),
        AtomBytes()
            .then (floatProperty (instance.map (LV2_TIME__beatsPerBar), floatType, std::numeric_limits<float>::quiet_NaN()))
            .then (floatProperty (instance.map (LV2_TIME__beatUnit), floatType, 1.0e20f))
            .then (doubleProperty (LV2_TIME__bar, 1.0e300))
            .then (doubleProperty (LV2_TIME__frame, -std::numeric_limits<double>::infinity())),
        AtomBytes()
            .then (floatProperty (instance.map (LV2_TIME__beatsPerBar), floatType, 3.0e9f))
            .then (doubleProperty (LV2_TIME__beatUnit, 2147483648.0))
            .then (doubleProperty (LV2_TIME__frame, 9.3e18)),
    };

    for (const auto& keys : positions)
    {
        instance.setControlInputBody (sequenceOf (event (instance.map (LV2_ATOM__Object), objectBody (position, keys))).data);
        instance.run (256);
        instance.addPatchGet();
        expectValues (instance.run (256), 120.0, true, instance);
    }
}

// The description asks hosts for 8336-byte buffers, which a control input full of MIDI echoed back
// overfills. An event that finds no room is left out whole: a host walks the output by the sizes
// in it, and one that claims bytes never written takes it past the sequence.
TEST_F (Lv2HostileControlInput, TheOutputHoldsOnlyWholeEvents)
{
    const std::vector<uint8_t> messages[] {
        { 0xf8 },
        { 0xc0, 0x05 },
        { 0x90, 0x40, 0x7f },
        { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 0xf7 },
    };

    for (const auto& message : messages)
    {
        SCOPED_TRACE (::testing::PrintToString (message));
        Lv2Instance fresh;
        ASSERT_TRUE (fresh.isValid());
        fresh.connectAll();
        fresh.activate();
        fresh.setOutputCapacity (8336 - sizeof (LV2_Atom));

        const auto midiEvent = event (fresh.map (LV2_MIDI__MidiEvent), AtomBytes { message });
        AtomBytes events;

        while (events.data.size() + midiEvent.data.size() <= 8192 - sizeof (LV2_Atom_Sequence_Body))
            events.then (midiEvent);

        // The first block tells the values too, later ones the MIDI alone.
        for (int block = 0; block < 2; ++block)
        {
            fresh.setControlInputBody (sequenceOf (events).data);
            fresh.run (256);
            EXPECT_TRUE (fresh.lastOutputWasWhole()) << "block " << block;

            for (const auto& echoed : fresh.lastBlocksMidi())
                ASSERT_EQ (echoed, message) << "block " << block;
        }
    }
}
}
