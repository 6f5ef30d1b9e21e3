#include "HostedBundle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

class TempoPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (140.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (0);
        return info;
    }
};

// What a host shows of the plug-in. The framework's LV2 scan reads no version and names the
// plug-in's class as the metadata gives it; LV2 hosts write a value as a plain number, since the
// plug-in's own text for it never reaches them.
struct ExpectedIdentity
{
    const char* format;
    const char* version;
    const char* category;
    const char* parameters;
    const char* shownDefaultTempo;
};

constexpr ExpectedIdentity expectedIdentities[] {
    { "VST3", ORBIVEX_EXPECTED_VERSION, "Fx|Tools", "Use Host BPM|Manual BPM|Bypass", "120.00" },
    { "LV2", "", "Utility Plugin", "Bypass|Use Host BPM|Manual BPM", "120" },
};

const ExpectedIdentity& expectedIdentity()
{
    const auto format = bundleUnderTest().formatName();

    for (const auto& e : expectedIdentities)
        if (format == e.format)
            return e;

    ADD_FAILURE() << "no expectations for " << format;
    return expectedIdentities[0];
}

double shownValue (const juce::AudioProcessorParameter& parameter) { return parameter.getCurrentValueAsText().getDoubleValue(); }

struct HostedOrbivex : HostedBundleTest
{
    // An LV2 host learns the restored values from the plug-in's next block.
    static void expectKnownState (juce::AudioPluginInstance& instance)
    {
        prepare (instance);
        processSilence (instance);
        instance.releaseResources();

        auto* manual = findParameter (instance, "Manual BPM");
        auto* useHost = findParameter (instance, "Use Host BPM");
        ASSERT_NE (manual, nullptr);
        ASSERT_NE (useHost, nullptr);
        EXPECT_DOUBLE_EQ (shownValue (*manual), knownManualBpm.getDoubleValue()) << manual->getCurrentValueAsText();
        EXPECT_FLOAT_EQ (useHost->getValue(), 0.0f);
    }
};

TEST_F (HostedOrbivex, DescribesItselfAsOneEffect)
{
    const auto& description = bundle.getDescription();
    const auto& expected = expectedIdentity();

    EXPECT_EQ (description.name, "Orbivex");
    EXPECT_EQ (description.descriptiveName, "Orbivex");
    EXPECT_EQ (description.manufacturerName, "Zarnith");
    EXPECT_EQ (description.version, expected.version);
    EXPECT_EQ (description.category, expected.category);
    EXPECT_EQ (description.pluginFormatName, expected.format);
    EXPECT_FALSE (description.isInstrument);
}

// A VST3 scan that reads the bundle's moduleinfo.json reports no channels, so hosts learn the
// buses from the instance.
TEST_F (HostedOrbivex, CreatedInstanceHasOneStereoInputAndOneStereoOutput)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getBusCount (true), 1);
    EXPECT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST_F (HostedOrbivex, ShowsBothParametersToTheHost)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    auto* useHost = findParameter (*instance, "Use Host BPM");
    auto* manual = findParameter (*instance, "Manual BPM");
    ASSERT_NE (useHost, nullptr);
    ASSERT_NE (manual, nullptr);

    EXPECT_FLOAT_EQ (useHost->getValue(), 1.0f);
    EXPECT_EQ (manual->getCurrentValueAsText(), expectedIdentity().shownDefaultTempo);
    EXPECT_TRUE (useHost->isAutomatable());
    EXPECT_TRUE (manual->isAutomatable());

    // Each wrapper adds a bypass of its own, where its format puts one.
    juce::StringArray names;

    for (const auto* p : instance->getParameters())
        names.add (p->getName (100));

    EXPECT_EQ (names.joinIntoString ("|"), expectedIdentity().parameters);
    EXPECT_EQ (instance->getBypassParameter(), findParameter (*instance, "Bypass"));
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
}

// An LV2 host lists the one program as the bundle's one factory preset; a blank entry reads as a
// fault. (The VST3 program list is read in Vst3HostTests.)
TEST_F (HostedOrbivex, TheOneProgramHasAName)
{
    if (! bundleUnderTest().isLv2())
        GTEST_SKIP() << "the framework's VST3 host lists no program of a plug-in with one";

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getProgramName (0), "Default");
}

// The ends of each range as the host shows them, so automation drawn to an end means that tempo.
TEST_F (HostedOrbivex, ParameterRangesReachTheHost)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    struct Case
    {
        const char* name;
        float normalised;
        const char* shown;
    };

    constexpr Case cases[] {
        { "Manual BPM", 0.0f, "20" },
        { "Manual BPM", 0.5f, "160" },
        { "Manual BPM", 1.0f, "300" },
        { "Use Host BPM", 0.0f, "Off" },
        { "Use Host BPM", 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.normalised));
        auto* parameter = findParameter (*instance, c.name);
        ASSERT_NE (parameter, nullptr);

        parameter->setValueNotifyingHost (c.normalised);
        EXPECT_FLOAT_EQ (parameter->getValue(), c.normalised);

        const auto shown = parameter->getCurrentValueAsText();

        if (juce::String (c.shown).containsOnly ("0123456789"))
            EXPECT_DOUBLE_EQ (shown.getDoubleValue(), juce::String (c.shown).getDoubleValue()) << shown;
        else
            EXPECT_EQ (shown, c.shown);
    }
}

TEST_F (HostedOrbivex, PassesAudioUnchangedWhileTheHostReportsATempo)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    TempoPlayHead playHead;
    instance->setPlayHead (&playHead);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, 0.25f * std::sin (0.05f * static_cast<float> (i)) + 0.1f * static_cast<float> (c));

    const auto original = buffer;
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_FLOAT_EQ (buffer.getSample (c, i), original.getSample (c, i)) << "channel " << c << " sample " << i;

    EXPECT_TRUE (midi.isEmpty());
    instance->releaseResources();
}

TEST_F (HostedOrbivex, StateRoundTripsThroughTheHost)
{
    juce::MemoryBlock saved;
    ASSERT_EQ (saveKnownState (saved), "");

    auto restored = instantiate();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    expectKnownState (*restored);
}

// Sessions saved by a host of each format with an earlier build must open with their settings;
// `OrbivexHostTests <bundle> --save-state <file>` made these.
TEST_F (HostedOrbivex, ReadsBackAStateSavedByAnEarlierBuild)
{
    const auto file = juce::File (ORBIVEX_HOST_STATES_DIR).getChildFile ("orbivex-0.1.11." + bundleUnderTest().formatName().toLowerCase() + "state");
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved)) << file.getFullPathName();

    auto restored = instantiate();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    if (! bundleUnderTest().isLv2())
    {
        expectKnownState (*restored);
        return;
    }

    // The parameters are control ports, which such a session holds no value for: the host keeps
    // them at their defaults, which the plug-in leaves alone, and the editor, once open, writes the
    // values in force into them (Lv2EditorPortWrites). The state saved again holds the session's.
    prepare (*restored);
    processSilence (*restored);
    restored->releaseResources();

    juce::MemoryBlock savedAgain;
    restored->getStateInformation (savedAgain);
    const auto text = savedAgain.toString();
    const auto encoded = text.fromFirstOccurrenceOf ("StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock pluginState;
    ASSERT_TRUE (pluginState.fromBase64Encoding (encoded)) << text;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), static_cast<int> (pluginState.getSize()));
    ASSERT_NE (xml, nullptr) << text;
    std::map<juce::String, juce::String> values;

    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");

    EXPECT_EQ (values["manualBpm"], knownManualBpm);
    EXPECT_EQ (values["useHost"].getDoubleValue(), 0.0);
}
}
