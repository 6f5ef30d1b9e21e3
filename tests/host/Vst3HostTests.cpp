#include "Vst3HostTests.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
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

// What the VST3 component itself saves (the plug-in's block, then the wrapper's private-data
// trailer), taken out of the host's own wrapping of it.
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

// The host's wrapping again, around other component bytes; the controller's part is kept.
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));

    if (xml == nullptr)
        return {};

    if (auto* element = xml->getChildByName ("IComponent"))
    {
        element->deleteAllTextElements();
        element->addTextElement (component.toBase64Encoding());
    }

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// The plug-in's own block: "VC2!", the stored length, the text and its zero.
juce::MemoryBlock pluginBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Where the plug-in's block ends in a component state, and so where the wrapper's trailer begins.
size_t pluginBlockSize (const juce::MemoryBlock& component)
{
    return 9 + static_cast<size_t> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4)));
}

std::string stateText (const std::string& manualBpm, const std::string& rootExtra = {}, const std::string& children = {})
{
    return R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS)" + rootExtra + R"(><PARAM id="manualBpm" value=")" + manualBpm
           + R"("/><PARAM id="useHost" value="0.0"/>)" + children + "</PARAMETERS>";
}

std::string repeated (const std::string& text, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += text;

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

// Saved states as a host hands them back, each inside the wrapper's own trailer, and the tempo the
// plug-in must then show: within range, or the one it had when the state is refused.
TEST_F (HostedOrbivex, SavedStatesRestoreWithinRangeOrNotAtAll)
{
    juce::MemoryBlock hostState;
    juce::MemoryBlock original;

    {
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        instance->getStateInformation (hostState);
        original = componentState (hostState);
    }

    ASSERT_GT (original.getSize(), pluginBlockSize (original));
    const auto trailer = juce::MemoryBlock (juce::addBytesToPointer (original.getData(), pluginBlockSize (original)), original.getSize() - pluginBlockSize (original));

    struct Case
    {
        const char* what;
        std::string text;
        const char* manualBpm;
    };

    const Case cases[] = {
        // Written by 0.1.11, byte for byte.
        { "as 0.1.11 saved it", stateText ("97.25", R"( editorWidth="1300" editorHeight="900")"), "97.25" },
        { "not a number", stateText ("nan"), "120.00" },
        { "infinite", stateText ("inf"), "300.00" },
        { "far below the range", stateText ("-1e39"), "20.00" },
        { "above the range", stateText ("1000"), "300.00" },
        { "escaped markup in a property", stateText ("88", R"( note="&lt;a&gt;&lt;?pi?&gt;text")"), "88.00" },
        { "nesting within the limit", stateText ("77", {}, repeated ("<a>", 30) + repeated ("</a>", 30)), "77.00" },
        // These leave the tempo the plug-in had.
        { "deep nesting", stateText ("77", {}, repeated ("<a>", 5000) + repeated ("</a>", 5000)), "150.00" },
        { "a processing instruction inside", stateText ("77", {}, "<?pi?>text"), "150.00" },
        { "far larger than any state", stateText ("77", {}, "<!--" + std::string (100000, 'x') + "-->"), "150.00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        auto* manual = findParameter (*instance, "Manual BPM");
        ASSERT_NE (manual, nullptr);
        manual->setValueNotifyingHost (manual->getValueForText ("150"));

        auto component = pluginBlock (c.text);
        component.append (trailer.getData(), trailer.getSize());
        const auto state = withComponentState (hostState, component);
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        EXPECT_EQ (manual->getCurrentValueAsText(), c.manualBpm);
        EXPECT_TRUE (std::isfinite (manual->getValue()));

        // And what it saves next restores the same tempo elsewhere.
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        auto again = instantiate();
        ASSERT_NE (again, nullptr);
        again->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (findParameter (*again, "Manual BPM")->getCurrentValueAsText(), c.manualBpm);
    }
}

// The wrapper strips its trailer by the size stored before "JUCEPrivateData" before the plug-in
// sees anything. A size that is wrong but keeps the arithmetic inside the block hands the plug-in
// a block cut short or running on into the trailer: it must restore, or stay as it was.
TEST_F (HostedOrbivex, AWrongTrailerSizeInsideTheBlockLeavesAUsablePlugin)
{
    juce::MemoryBlock hostState;
    juce::MemoryBlock original;

    {
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        auto* manual = findParameter (*instance, "Manual BPM");
        manual->setValueNotifyingHost (manual->getValueForText ("97.25"));
        instance->getStateInformation (hostState);
        original = componentState (hostState);
    }

    constexpr size_t magicSize = 15; // "JUCEPrivateData"
    ASSERT_GT (original.getSize(), pluginBlockSize (original) + 8 + magicSize);
    const auto sizeFieldAt = original.getSize() - magicSize - 8;
    const auto storedSize = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (juce::addBytesToPointer (original.getData(), sizeFieldAt)));

    struct Case
    {
        const char* what;
        juce::int64 size;
        const char* manualBpm;
    };

    const Case cases[] = {
        { "as written", storedSize, "97.25" },
        { "a few bytes short", storedSize - 4, "97.25" }, // the plug-in's block runs on into the trailer's zeros
        { "none", 0, "97.25" },
        { "a few bytes long", storedSize + 4, "150.00" }, // its block is cut short, so refused
        { "reaching the block's start", static_cast<juce::int64> (sizeFieldAt) - 8, "150.00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto component = original;
        const auto size = juce::ByteOrder::swapIfBigEndian (c.size);
        component.copyFrom (&size, static_cast<int> (sizeFieldAt), sizeof (size));

        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        auto* manual = findParameter (*instance, "Manual BPM");
        manual->setValueNotifyingHost (manual->getValueForText ("150"));

        const auto state = withComponentState (hostState, component);
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (manual->getCurrentValueAsText(), c.manualBpm);
    }
}

// Not run by default: the framework's wrapper reads its private data at an address computed from
// the size field before the plug-in is called, so a size past the block's start reads outside it
// and crashes the host (JUCE 7.0.5 and 8.0.6 alike). Nothing in the plug-in runs before that read.
// Run with --gtest_also_run_disabled_tests --gtest_filter='*Wild*' to see it.
TEST_F (HostedOrbivex, DISABLED_AWildTrailerSizeCrashesTheFrameworksWrapper)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    auto component = componentState (hostState);

    const auto wild = juce::ByteOrder::swapIfBigEndian (static_cast<juce::int64> (0x7fffffffffffff00));
    component.copyFrom (&wild, static_cast<int> (component.getSize() - 15 - 8), sizeof (wild));
    const auto state = withComponentState (hostState, component);
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}
}
