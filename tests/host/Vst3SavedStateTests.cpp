#include "HostedBundle.h"
#include "editor/JuceCompat.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>

// Saved states as a VST3 host hands them back: the plug-in's own block inside the wrapper's
// private-data trailer, inside the host's wrapping of the component's and the controller's parts.
namespace
{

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

struct Vst3HostedState : HostedBundleTest
{
    // What a host saved of an instance at 97.25 BPM, and the component's part of it.
    void saveAt9725()
    {
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        auto* manual = findParameter (*instance, "Manual BPM");
        manual->setValueNotifyingHost (manual->getValueForText ("97.25"));
        instance->getStateInformation (hostState);
        original = componentState (hostState);
    }

    juce::MemoryBlock hostState;
    juce::MemoryBlock original;
};

// Saved states as a host hands them back, each inside the wrapper's own trailer, and the tempo the
// plug-in must then show: within range, or the one it had when the state is refused.
TEST_F (Vst3HostedState, SavedStatesRestoreWithinRangeOrNotAtAll)
{
    // An instance at its defaults.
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

// The plug-in's parameters as a saved component state holds them: every value saved for each id.
std::map<juce::String, juce::StringArray> savedValues (const juce::MemoryBlock& hostState)
{
    std::map<juce::String, juce::StringArray> values;
    const auto component = componentState (hostState);

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize())))
        for (const auto* child : xml->getChildIterator())
            if (child->hasAttribute ("id"))
                values[child->getStringAttribute ("id")].add (child->getStringAttribute ("value"));

    return values;
}

// A state that gives a parameter twice (written by hand, or by a tool that merges states): the
// plug-in takes one of the two, and saves that one only, not the other as well, stale.
TEST_F (Vst3HostedState, AParameterGivenTwiceIsReadOnceAndSavedOnce)
{
    ASSERT_NO_FATAL_FAILURE (saveAt9725());
    const auto trailer = juce::MemoryBlock (juce::addBytesToPointer (original.getData(), pluginBlockSize (original)), original.getSize() - pluginBlockSize (original));
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)";

    struct Case
    {
        const char* what;
        std::string children;
        const char* manualBpm;
        const char* useHost;
    };

    // The framework reads the children in order, and the last that names a parameter is in force.
    const Case cases[] = {
        { "the tempo twice", R"(<PARAM id="manualBpm" value="60"/><PARAM id="useHost" value="0"/><PARAM id="manualBpm" value="240"/>)", "240.00", "0" },
        { "the tempo twice, the other way round", R"(<PARAM id="manualBpm" value="240"/><PARAM id="manualBpm" value="60"/><PARAM id="useHost" value="0"/>)", "60.00", "0" },
        { "the switch twice", R"(<PARAM id="useHost" value="1"/><PARAM id="manualBpm" value="88"/><PARAM id="useHost" value="0"/>)", "88.00", "0" },
        { "the second without a value", R"(<PARAM id="manualBpm" value="60"/><PARAM id="manualBpm"/><PARAM id="useHost" value="1"/>)", "120.00", "1" },
        { "under another tag", R"(<PARAM id="manualBpm" value="60"/><OTHER id="manualBpm" value="70"/><PARAM id="useHost" value="0"/>)", "70.00", "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        auto* manual = findParameter (*instance, "Manual BPM");
        auto* useHost = findParameter (*instance, "Use Host BPM");
        ASSERT_NE (manual, nullptr);
        ASSERT_NE (useHost, nullptr);

        auto component = pluginBlock (head + c.children + "</PARAMETERS>");
        component.append (trailer.getData(), trailer.getSize());
        const auto state = withComponentState (hostState, component);
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        EXPECT_EQ (manual->getCurrentValueAsText(), c.manualBpm);
        EXPECT_EQ (juce::String (useHost->getValue() >= 0.5f ? "1" : "0"), c.useHost);

        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        const auto values = savedValues (saved);
        ASSERT_EQ (values.count ("manualBpm"), 1u);
        ASSERT_EQ (values.count ("useHost"), 1u);
        ASSERT_EQ (values.at ("manualBpm").size(), 1) << values.at ("manualBpm").joinIntoString (", ");
        ASSERT_EQ (values.at ("useHost").size(), 1) << values.at ("useHost").joinIntoString (", ");
        // A child left without a value stays so while the parameter keeps its default.
        const auto savedTempo = values.at ("manualBpm")[0];
        EXPECT_TRUE (savedTempo.isEmpty() || exactlyEqual (savedTempo.getDoubleValue(), juce::String (c.manualBpm).getDoubleValue())) << savedTempo;
        EXPECT_EQ (values.at ("useHost")[0].getDoubleValue(), juce::String (c.useHost).getDoubleValue());

        // And what it saved restores the same elsewhere.
        auto again = instantiate();
        ASSERT_NE (again, nullptr);
        again->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (findParameter (*again, "Manual BPM")->getCurrentValueAsText(), c.manualBpm);
    }
}

// The wrapper strips its trailer by the size stored before "JUCEPrivateData" before the plug-in
// sees anything. A size that is wrong but keeps the arithmetic inside the block hands the plug-in
// a block cut short or running on into the trailer: it must restore, or stay as it was.
TEST_F (Vst3HostedState, AWrongTrailerSizeInsideTheBlockLeavesAUsablePlugin)
{
    ASSERT_NO_FATAL_FAILURE (saveAt9725());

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

// A size that the block cannot hold, as a project damaged on disk may carry: the framework read
// at an address computed from it, outside the block, and crashed the host. The plug-in now gets the
// whole block and finds its own state at its start.
TEST_F (Vst3HostedState, AWildTrailerSizeLeavesThePluginItsState)
{
    ASSERT_NO_FATAL_FAILURE (saveAt9725());

    constexpr size_t magicSize = 15; // "JUCEPrivateData"
    const auto sizeFieldAt = static_cast<juce::int64> (original.getSize() - magicSize - 8);

    for (const auto wild : { sizeFieldAt - 7, sizeFieldAt, static_cast<juce::int64> (original.getSize()), juce::int64 { 1 } << 32, juce::int64 { 0x7fffffffffffff00 }, juce::int64 { -1 } })
    {
        SCOPED_TRACE (wild);
        auto component = original;
        const auto size = juce::ByteOrder::swapIfBigEndian (wild);
        component.copyFrom (&size, static_cast<int> (sizeFieldAt), sizeof (size));

        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        const auto state = withComponentState (hostState, component);
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (findParameter (*instance, "Manual BPM")->getCurrentValueAsText(), "97.25");
    }
}

// The wrapper's private data is a binary tree of its own; damaged, its counts and nesting made the
// framework's reader loop for minutes or overflow the stack before the plug-in saw its state.
TEST_F (Vst3HostedState, DamagedPrivateDataInTheTrailerLeavesThePluginItsState)
{
    ASSERT_NO_FATAL_FAILURE (saveAt9725());

    const auto privateData = [] (int numProperties, int numChildren, int levels) {
        juce::MemoryOutputStream out;

        for (int i = 0; i < levels; ++i)
        {
            out.writeString ("JUCEPrivateData");
            out.writeCompressedInt (numProperties);
            out.writeCompressedInt (numChildren);
        }

        return out.getMemoryBlock();
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
    };

    const Case cases[] = {
        { "two billion properties", privateData (0x7fffffff, 0, 1) },
        { "two billion children", privateData (0, 0x7fffffff, 1) },
        { "children nested 200,000 deep", privateData (0, 1, 200'000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryOutputStream component;
        component.write (original.getData(), pluginBlockSize (original));
        component.writeInt64 (0);
        component.write (c.data.getData(), c.data.getSize());
        component.writeInt64 (static_cast<juce::int64> (c.data.getSize()));
        component << "JUCEPrivateData";

        auto instance = instantiate();
        ASSERT_NE (instance, nullptr);
        const auto state = withComponentState (hostState, component.getMemoryBlock());
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (findParameter (*instance, "Manual BPM")->getCurrentValueAsText(), "97.25");
    }
}
}
