#include "Vst3HostTests.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace orbivex::test
{
juce::String& bundlePath()
{
    static juce::String path;
    return path;
}
}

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

struct HostedOrbivex : ::testing::Test
{
    void SetUp() override
    {
        const auto path = orbivex::test::bundlePath();
        ASSERT_TRUE (juce::File (path).exists()) << path;

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, path);
        ASSERT_EQ (found.size(), 1);
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

TEST_F (HostedOrbivex, DescribesItselfAsOneToolsEffect)
{
    EXPECT_EQ (description.name, "Orbivex");
    EXPECT_EQ (description.descriptiveName, "Orbivex");
    EXPECT_EQ (description.manufacturerName, "Zarnith");
    EXPECT_EQ (description.version, ORBIVEX_EXPECTED_VERSION);
    EXPECT_EQ (description.category, "Fx|Tools");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
}

// A scan that reads the bundle's moduleinfo.json reports no channels, so hosts learn the buses
// from the instance.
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

// Hosts that know the file list the plug-in from it without loading the module, so it must say
// what the module itself says.
TEST_F (HostedOrbivex, ModuleInfoMatchesThePluginsIdentity)
{
    const auto file = juce::File (orbivex::test::bundlePath()).getChildFile ("Contents/Resources/moduleinfo.json");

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

TEST_F (HostedOrbivex, ShowsBothParametersToTheHost)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    auto* useHost = findParameter (*instance, "Use Host BPM");
    auto* manual = findParameter (*instance, "Manual BPM");
    ASSERT_NE (useHost, nullptr);
    ASSERT_NE (manual, nullptr);

    EXPECT_FLOAT_EQ (useHost->getValue(), 1.0f);
    EXPECT_EQ (manual->getCurrentValueAsText(), "120.00");
    EXPECT_TRUE (useHost->isAutomatable());
    EXPECT_TRUE (manual->isAutomatable());

    // The wrapper adds its own bypass parameter; ours come first.
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 2);
    EXPECT_EQ (params[0]->getName (100), "Use Host BPM");
    EXPECT_EQ (params[1]->getName (100), "Manual BPM");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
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

    {
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        auto* manual = findParameter (*instance, "Manual BPM");
        auto* useHost = findParameter (*instance, "Use Host BPM");
        ASSERT_NE (manual, nullptr);
        ASSERT_NE (useHost, nullptr);

        manual->setValueNotifyingHost (manual->getValueForText ("97.25"));
        useHost->setValueNotifyingHost (0.0f);
        EXPECT_EQ (manual->getCurrentValueAsText(), "97.25");
        instance->getStateInformation (saved);
    }

    ASSERT_GT (saved.getSize(), 0u);

    auto restored = instantiate();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_EQ (findParameter (*restored, "Manual BPM")->getCurrentValueAsText(), "97.25");
    EXPECT_FLOAT_EQ (findParameter (*restored, "Use Host BPM")->getValue(), 0.0f);
}
}
