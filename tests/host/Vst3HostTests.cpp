#include "Vst3HostTests.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>
#include <string>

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

    juce::StringArray categories;

    for (const auto& entry : *classes)
    {
        const auto category = entry["Category"].toString();
        SCOPED_TRACE (category);
        categories.add (category);

        EXPECT_EQ (entry["Name"].toString(), "Orbivex");
        EXPECT_EQ (entry["Vendor"].toString(), "Zarnith");
        EXPECT_EQ (entry["Version"].toString(), "0.1.11");
        EXPECT_TRUE (entry["SDKVersion"].toString().startsWith ("VST 3.")) << entry["SDKVersion"].toString();
        EXPECT_EQ (static_cast<int> (entry["Class Flags"]), 0);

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

// The plug-in's own saved parameters, from inside the wrapper's state: the values in force.
juce::StringPairArray savedParameters (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);

    juce::StringPairArray values;
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));

    if (wrapper == nullptr)
        return values;

    juce::MemoryBlock component;

    if (auto* encoded = wrapper->getChildByName ("IComponent"))
        component.fromBase64Encoding (encoded->getAllSubText());

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize())))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values.set (param->getStringAttribute ("id"), param->getStringAttribute ("value"));

    return values;
}

struct HostedTempo : HostedOrbivex
{
    void SetUp() override
    {
        HostedOrbivex::SetUp();
        ASSERT_FALSE (HasFatalFailure());

        instance = instantiate();
        ASSERT_NE (instance, nullptr);
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 512);

        manual = findParameter (*instance, "Manual BPM");
        useHost = findParameter (*instance, "Use Host BPM");
        ASSERT_NE (manual, nullptr);
        ASSERT_NE (useHost, nullptr);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    // A block for the processor side, then the message thread for the controller side, as a host
    // runs them, until the condition holds.
    bool settle (const std::function<bool()>& condition)
    {
        return orbivex::test::pumpUntil ([&] {
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            instance->processBlock (buffer, midi);
            return condition();
        },
                                         3000);
    }

    void setManualTempo (const juce::String& text)
    {
        const auto value = manual->getValueForText (text);
        manual->setValue (value);
        ASSERT_TRUE (settle ([&] { return std::abs (savedParameters (*instance)["manualBpm"].getDoubleValue() - text.getDoubleValue()) < 1.0e-3; })) << text;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* manual = nullptr;
    juce::AudioProcessorParameter* useHost = nullptr;
};

// Texts a host asks the plug-in to read (IEditController::getParamValueByString), and the tempo
// the value it gets back stands for.
struct HostText
{
    std::string text;
    const char* tempo;
};

TEST_F (HostedTempo, TextsAreReadExactlyAndAnUnreadableOneKeepsTheTempo)
{
    setManualTempo ("77.77");

    const HostText cases[] = {
        { "98.5", "98.50" },
        { "142.37", "142.37" },
        { "1.2e4294967298", "300.00" },
        { "-1e400", "20.00" },
        { std::string (300, '0') + "1.2e2", "120.00" },
        { "500", "300.00" },
        { "nan", "77.77" },
        { "NaN", "77.77" },
        { "-nan", "77.77" },
        { "abc", "77.77" },
        { "0x20", "77.77" },
        { "", "77.77" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text.substr (0, 40) + "\"");
        const auto value = manual->getValueForText (juce::String (c.text));

        ASSERT_TRUE (std::isfinite (value));
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 1.0f);
        EXPECT_EQ (manual->getText (value, 100), c.tempo);
    }
}

// Normalised values a host sends for each parameter; the plug-in keeps finite values in range and
// tells the host the value in force, which the host then reads back.
struct HostValue
{
    const char* what;
    float sent;
    float manualReadsBack;
    float useHostReadsBack;
};

TEST_F (HostedTempo, NormalisedValuesAreKeptFiniteAndInRangeAndReportedBack)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    setManualTempo ("90"); // 0.25 of the range

    const HostValue cases[] = {
        { "NaN keeps the last good value", nan, 0.25f, 0.0f },
        { "above the range", 2.0f, 1.0f, 1.0f },
        { "below the range", -1.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manual->setValue (0.25f);
        useHost->setValue (0.0f);
        ASSERT_TRUE (settle ([&] { return savedParameters (*instance)["useHost"] == "0.0" && savedParameters (*instance)["manualBpm"] == "90.0"; }));

        manual->setValue (c.sent);
        useHost->setValue (c.sent);

        const auto readBack = [&] { return manual->getValue() == c.manualReadsBack && useHost->getValue() == c.useHostReadsBack; };
        EXPECT_TRUE (settle (readBack)) << "the host reads " << manual->getValue() << " and " << useHost->getValue();

        const auto saved = savedParameters (*instance);
        EXPECT_DOUBLE_EQ (saved["manualBpm"].getDoubleValue(), 20.0 + 280.0 * c.manualReadsBack) << saved["manualBpm"];
        EXPECT_DOUBLE_EQ (saved["useHost"].getDoubleValue(), c.useHostReadsBack) << saved["useHost"];
        EXPECT_EQ (manual->getCurrentValueAsText(), juce::String (20.0 + 280.0 * c.manualReadsBack, 2));
    }
}

// Host tempos through the transport, the table's tempo then shown: finite whatever the host says.
class SettableTempoPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm.load());
        info.setIsPlaying (true);
        return info;
    }

    std::atomic<double> bpm { 120.0 };
};

TEST_F (HostedTempo, ExtremeHostTemposLeaveTheParametersAlone)
{
    SettableTempoPlayHead playHead;
    instance->setPlayHead (&playHead);
    setManualTempo ("98.5");

    for (const auto bpm : { 1.0e308, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0.0, -60.0 })
    {
        SCOPED_TRACE (bpm);
        playHead.bpm = bpm;
        orbivex::test::pumpMessages (20);
        settle ([] { return true; });

        const auto saved = savedParameters (*instance);
        EXPECT_EQ (saved["manualBpm"], "98.5");
        EXPECT_EQ (saved["useHost"], "1.0");
    }

    instance->setPlayHead (nullptr);
}
}
