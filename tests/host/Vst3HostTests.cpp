#include "HostedBundle.h"
#include "editor/JuceCompat.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The SDK's interfaces alone, to call the module as a DAW does; the framework's hosting defines them.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
// JUCE 8.0.11 moved the header to the headless module.
#if __has_include(<juce_audio_processors_headless/format_types/juce_VST3Headers.h>)
#include <juce_audio_processors_headless/format_types/juce_VST3Headers.h>
#else
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#endif

#include <algorithm>
#include <array>
#include <limits>

namespace
{
// moduleinfo.json is JSON5, which allows a comma before a closing bracket; the framework's JSON
// reader does not.
juce::String withoutTrailingCommas (const juce::String& text)
{
    juce::String result;
    bool inString = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            result += c;

            if (c == '\\' && ! (p + 1).isEmpty())
                result += *++p;
            else if (c == '"')
                inString = false;

            continue;
        }

        if (c == ',')
        {
            auto next = p + 1;

            while (! next.isEmpty() && juce::CharacterFunctions::isWhitespace (*next))
                ++next;

            if (*next == '}' || *next == ']')
                continue;
        }

        inString = c == '"';
        result += c;
    }

    return result;
}

// Hosts that know the file list the plug-in from it without loading the module, so it must say
// what the module itself says.
// The SDK's conversion of a text to a wide one, which the bundle compiles in from the same patched
// copy of the framework as this host: a count of characters below zero is no room at all, not a
// length for memcpy.
TEST (Vst3SdkTexts, ANegativeCountConvertsNothing)
{
    for (const auto count : { -1, -2, std::numeric_limits<Steinberg::int32>::min() })
    {
        SCOPED_TRACE (count);
        std::array<Steinberg::char16, 8> wide {};
        wide.fill (0x2a);

        EXPECT_EQ (Steinberg::ConstString::multiByteToWideString (wide.data(), "ORBIVEX", count, Steinberg::kCP_Utf8), 0);
        EXPECT_EQ (std::count (wide.begin(), wide.end(), Steinberg::char16 { 0x2a }), 8) << "nothing was written";
    }

    // The count a positive one returns is the SDK's per system: Windows' conversion counts the
    // terminator as well.
#if JUCE_WINDOWS
    constexpr Steinberg::int32 converted = 8;
#else
    constexpr Steinberg::int32 converted = 7;
#endif
    std::array<Steinberg::char16, 8> wide {};
    EXPECT_EQ (Steinberg::ConstString::multiByteToWideString (wide.data(), "ORBIVEX", 8, Steinberg::kCP_Utf8), converted);
    EXPECT_EQ (wide[0], Steinberg::char16 { 'O' });
    EXPECT_EQ (wide[6], Steinberg::char16 { 'X' });
    EXPECT_EQ (wide[7], Steinberg::char16 { 0 });
}

TEST (Vst3Bundle, ModuleInfoMatchesThePluginsIdentity)
{
    const auto file = juce::File (bundleUnderTest().path).getChildFile ("Contents/Resources/moduleinfo.json");

#if JUCE_MAJOR_VERSION < 8
    if (! file.exists())
        GTEST_SKIP() << "JUCE 7 bundles carry no moduleinfo.json";
#endif

    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    juce::var info;
    const auto parsed = juce::JSON::parse (withoutTrailingCommas (file.loadFileAsString()), info);
    ASSERT_TRUE (parsed.wasOk()) << parsed.getErrorMessage();

    EXPECT_EQ (info["Name"].toString(), "Orbivex");
    EXPECT_EQ (info["Version"].toString(), "0.1.11");
    EXPECT_EQ (info["Factory Info"]["Vendor"].toString(), "Zarnith");
    EXPECT_EQ (info["Factory Info"]["URL"].toString(), "");
    EXPECT_EQ (info["Factory Info"]["E-Mail"].toString(), "");

    const auto* classes = info["Classes"].getArray();
    ASSERT_NE (classes, nullptr);

    // JUCE 8.0.6 lists the class that tells hosts which VST 2 plug-ins this one replaces even when it
    // replaces none (later 8.0 releases leave it out then); it must name no old plug-in.
    const juce::String compatibilityClass ("Plugin Compatibility Class");
    EXPECT_FALSE (info.hasProperty ("Compatibility")) << juce::JSON::toString (info["Compatibility"]);

    juce::StringArray categories;

    for (const auto& entry : *classes)
    {
        const auto category = entry["Category"].toString();
        SCOPED_TRACE (category);

        EXPECT_EQ (entry["Name"].toString(), "Orbivex");
        EXPECT_EQ (entry["Vendor"].toString(), "Zarnith");
        EXPECT_EQ (entry["Version"].toString(), "0.1.11");
        EXPECT_TRUE (entry["SDKVersion"].toString().startsWith ("VST 3.")) << entry["SDKVersion"].toString();
        EXPECT_EQ (static_cast<int> (entry["Class Flags"]), 0);

        if (category == compatibilityClass)
            continue;

        categories.add (category);

        juce::StringArray subCategories;

        if (const auto* list = entry["Sub Categories"].getArray())
            for (const auto& sub : *list)
                subCategories.add (sub.toString());

        EXPECT_EQ (subCategories.joinIntoString ("|"), "Fx|Tools");
    }

    categories.sort (false);
    EXPECT_EQ (categories.joinIntoString (", "), "Audio Module Class, Component Controller Class");
}

// A signal no processing would leave as it is by chance: a ramp, different in each channel.
void fillWithRamps (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, static_cast<float> ((i % 1000) + 1000 * channel) / 4096.0f);
}

::testing::AssertionResult holdsRamps (const juce::AudioBuffer<float>& buffer)
{
    juce::AudioBuffer<float> expected (buffer.getNumChannels(), buffer.getNumSamples());
    fillWithRamps (expected);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! exactlyEqual (buffer.getSample (channel, i), expected.getSample (channel, i)))
                return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << " is " << buffer.getSample (channel, i);

    return ::testing::AssertionSuccess();
}

using Vst3HostedBlocks = HostedBundleTest;

// The component as the framework's host holds it, through which a DAW calls the module.
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}

// A block of 32-bit samples from one bus to another, as a DAW hands it to the module.
Steinberg::Vst::ProcessData blockBetween (Steinberg::Vst::AudioBusBuffers& in, Steinberg::Vst::AudioBusBuffers& out, Steinberg::int32 samples)
{
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = samples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    return data;
}

// A host that sends more samples than the most it announced breaks the VST3 contract; the plug-in
// must not write past the buffers it made for that most. It leaves such a block as it came, and
// takes the next one that keeps the contract as usual.
TEST_F (Vst3HostedBlocks, ABlockLongerThanTheHostAnnouncedIsLeftAsItCame)
{
    for (const auto samples : { blockSize + 1, 4 * blockSize, 1 << 20 })
    {
        SCOPED_TRACE (samples);
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        prepare (*instance);

        const auto channels = instance->getTotalNumOutputChannels();
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> tooLong (channels, samples);
        fillWithRamps (tooLong);
        instance->processBlock (tooLong, midi);
        // Past here a failure has written over the instance's memory; the next case would hang.
        ASSERT_TRUE (holdsRamps (tooLong));

        juce::AudioBuffer<float> usual (channels, blockSize);
        fillWithRamps (usual);
        instance->processBlock (usual, midi);
        EXPECT_TRUE (holdsRamps (usual));
        instance->releaseResources();
    }
}

// A count below zero, which no buffer of the framework's host can carry, sent as a DAW calls the
// module: refused, and the host's channels left as they came.
TEST_F (Vst3HostedBlocks, ANegativeSampleCountIsRefused)
{
    using namespace Steinberg;

    for (const auto samples : { -1, std::numeric_limits<int32>::min() })
    {
        SCOPED_TRACE (samples);
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        prepare (*instance);

        FUnknownPtr<Vst::IAudioProcessor> processor (componentOf (*instance));
        ASSERT_TRUE (processor);

        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), blockSize);
        fillWithRamps (buffer);
        Vst::AudioBusBuffers bus {};
        bus.numChannels = buffer.getNumChannels();
        bus.channelBuffers32 = const_cast<Vst::Sample32**> (buffer.getArrayOfWritePointers());

        auto data = blockBetween (bus, bus, samples);

        EXPECT_NE (processor->process (data), kResultOk);
        EXPECT_TRUE (holdsRamps (buffer));
        instance->releaseResources();
    }
}

// The longest block a host announces in setupProcessing is what the wrapper makes its buffers for,
// in float and in double. None or a negative one is refused and an absurd one is capped, never
// allocated as given (which aborted the host); either way the plug-in then takes ordinary blocks
// as usual.
using Vst3HostedSetup = HostedBundleTest;

TEST_F (Vst3HostedSetup, AnAbsurdLargestBlockIsCappedAndANegativeOneRefused)
{
    using namespace Steinberg;

    struct Case
    {
        int32 largestBlock;
        bool accepted;
    };

    const Case cases[] = {
        { blockSize, true },
        { 1 << 27, true },
        { std::numeric_limits<int32>::max(), true },
        { 0, false },
        { -2, false },
        { std::numeric_limits<int32>::min(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.largestBlock);
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        auto* component = componentOf (*instance);
        FUnknownPtr<Vst::IAudioProcessor> processor (component);
        ASSERT_TRUE (processor);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, c.largestBlock, sampleRate };
        EXPECT_EQ (processor->setupProcessing (setup) == kResultOk, c.accepted);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        ASSERT_EQ (component->setActive (true), kResultOk);
        processor->setProcessing (true);

        // An ordinary block, and for a capped maximum the longest the plug-in still takes.
        for (const auto samples : { blockSize, c.accepted && c.largestBlock > blockSize ? 1 << 20 : blockSize })
        {
            juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), samples);
            fillWithRamps (buffer);
            Vst::AudioBusBuffers in {}, out {};
            juce::AudioBuffer<float> output (buffer.getNumChannels(), samples);
            output.clear();
            in.numChannels = out.numChannels = buffer.getNumChannels();
            in.channelBuffers32 = const_cast<Vst::Sample32**> (buffer.getArrayOfWritePointers());
            out.channelBuffers32 = const_cast<Vst::Sample32**> (output.getArrayOfWritePointers());

            auto data = blockBetween (in, out, samples);

            EXPECT_EQ (processor->process (data), kResultOk) << samples;
            EXPECT_TRUE (holdsRamps (output)) << samples;
        }

        processor->setProcessing (false);
        component->setActive (false);
    }
}

// A host that changes the bus arrangement and sends the next block without setting the plug-in
// up or activating it again (out of the VST3 contract, which wants setActive in between): the
// wrapper's buffers were made for mono, and the stereo block must get both its channels through,
// not one of them written to nowhere.
TEST_F (Vst3HostedSetup, ABlockAfterALayoutChangeGetsItsChannels)
{
    using namespace Steinberg;

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto* component = componentOf (*instance);
    FUnknownPtr<Vst::IAudioProcessor> processor (component);
    ASSERT_TRUE (processor);

    auto mono = Vst::SpeakerArr::kMono;
    ASSERT_EQ (processor->setBusArrangements (&mono, 1, &mono, 1), kResultTrue);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);

    auto stereo = Vst::SpeakerArr::kStereo;
    ASSERT_EQ (processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
    fillWithRamps (input);
    output.clear();
    Vst::AudioBusBuffers in {}, out {};
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = const_cast<Vst::Sample32**> (input.getArrayOfWritePointers());
    out.channelBuffers32 = const_cast<Vst::Sample32**> (output.getArrayOfWritePointers());

    auto data = blockBetween (in, out, blockSize);

    EXPECT_EQ (processor->process (data), kResultOk);
    EXPECT_TRUE (holdsRamps (output));
}

// Arrangements a host may propose: the plug-in takes mono or stereo pairs only, and refuses the
// rest (speakers the SDK names, and bits it names none for, the top one too) without harm; it keeps
// the layout it had and its blocks pass.
TEST_F (Vst3HostedSetup, ProposedArrangementsOtherThanMonoOrStereoAreRefused)
{
    using namespace Steinberg;
    constexpr auto topBit = Vst::SpeakerArrangement { 1 } << 63;

    struct Case
    {
        Vst::SpeakerArrangement arrangement;
        bool accepted;
    };

    const Case cases[] = {
        { Vst::SpeakerArr::kStereo, true },
        { Vst::SpeakerArr::kMono, true },
        { Vst::SpeakerArr::k51, false },
        { topBit, false },
        { topBit | Vst::SpeakerArr::kStereo, false },
        { ~Vst::SpeakerArrangement { 0 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arrangement);
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        FUnknownPtr<Vst::IAudioProcessor> processor (componentOf (*instance));
        ASSERT_TRUE (processor);

        auto in = c.arrangement, out = c.arrangement;
        EXPECT_EQ (processor->setBusArrangements (&in, 1, &out, 1) == kResultTrue, c.accepted);

        Vst::SpeakerArrangement now = 0;
        ASSERT_EQ (processor->getBusArrangement (Vst::kOutput, 0, now), kResultTrue);
        EXPECT_EQ (now, c.accepted ? c.arrangement : Vst::SpeakerArr::kStereo);
    }
}

// The framework's host lists no program of a plug-in that has one (it looks for a program-change
// parameter), but hosts and the VST3 validator read the module's program list, where an unnamed
// program is a finding.
struct Vst3HostedPrograms : HostedBundleTest
{
};

TEST_F (Vst3HostedPrograms, TheProgramListNamesTheOneProgram)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default");

    units->release();
}

// Hosts walk the units and programs by index; one past the last, or any negative one, is none.
TEST_F (Vst3HostedPrograms, AnyUnitIndexIsAnswered)
{
    using namespace Steinberg;

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    FUnknownPtr<Vst::IUnitInfo> units (componentOf (*instance));
    ASSERT_TRUE (units);

    const auto count = units->getUnitCount();
    ASSERT_GE (count, 1);
    Vst::UnitInfo root {};
    EXPECT_EQ (units->getUnitInfo (0, root), kResultTrue);
    EXPECT_EQ (root.id, Vst::kRootUnitId);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);

    for (const auto index : { count, std::numeric_limits<int32>::max(), -1, std::numeric_limits<int32>::min() })
    {
        SCOPED_TRACE (index);
        Vst::UnitInfo unit {};
        EXPECT_NE (units->getUnitInfo (index, unit), kResultTrue);
        Vst::ProgramListInfo otherList {};
        EXPECT_NE (units->getProgramListInfo (index == count ? 1 : index, otherList), kResultTrue);
        Vst::String128 name {};
        EXPECT_NE (units->getProgramName (list.id, index == count ? list.programCount : index, name), kResultTrue);
    }
}
}
