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

TEST_F (HostedOrbivex, DescribesItselfAsOneStereoToolsEffect)
{
    EXPECT_EQ (description.name, "Orbivex");
    EXPECT_EQ (description.descriptiveName, "Orbivex");
    EXPECT_EQ (description.manufacturerName, "Zarnith");
    EXPECT_EQ (description.version, ORBIVEX_EXPECTED_VERSION);
    EXPECT_EQ (description.category, "Fx|Tools");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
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
