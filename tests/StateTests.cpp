/*
 * Pins down what a host sees of the processor: its two parameters, the bytes of a saved state, and
 * what a restore does with good, odd and broken blocks. Hand-written XML goes through
 * makeSavedBlock into setStateInformation; the getters then show what was taken, and saveState
 * with savedText shows what the next save writes. Tests that check whether a restore replaces or
 * keeps something first move the processor off its defaults, because an untouched default would
 * prove nothing. The host tempo reaches the processor only through processBlock with a play head
 * set, so those tests run a block first. The tests build their own processors and share just the
 * constant validXml.
 */
#include "plugin/OrbivexAudioProcessor.h"
#include "support/Parameters.h"
#include "support/StateChecks.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace
{

// The reference points at a parameter owned by the processor, so it must not outlive it. An
// unknown ID is reported with its name.
juce::RangedAudioParameter& parameter (OrbivexAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.apvts.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

// Both values differ from a new processor's 120 and "on", so a restore that took effect can be
// told from one that did not. The rejection tests reuse this text with a damaged header, which
// leaves the header as the sole reason to refuse it.
const std::string validXml = R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="77.25"/><PARAM id="useHost" value="0.0"/></PARAMETERS>)";

TEST (Parameters, AreTheTwoTheHostSees)
{
    OrbivexAudioProcessor processor;
    const auto& params = processor.getParameters();
    // This has to stop the test, since the next lines index the list. The order counts too:
    // useHost is 0 and manualBpm is 1, the reverse of their order in the saved XML.
    ASSERT_EQ (params.size(), 2);

    // Hosts learn a parameter's kind only through these calls: a switch with two steps, and a
    // continuous tempo.
    auto* useHost = dynamic_cast<juce::RangedAudioParameter*> (params[0]);
    auto* manual = dynamic_cast<juce::RangedAudioParameter*> (params[1]);
    // The casts give null if a parameter is of another kind, and everything below dereferences the
    // pointers, so these are assertions rather than expectations.
    ASSERT_NE (useHost, nullptr);
    ASSERT_NE (manual, nullptr);

    // Written out rather than taken from ParameterIds: saved projects and automation carry these names.
    EXPECT_EQ (useHost->getParameterID(), "useHost");
    EXPECT_EQ (useHost->getName (100), "Use Host BPM");
    // getValue and getDefaultValue are normalised to 0..1, so 1.0 means "on" here. The tempo's
    // values below need convertFrom0to1 before they can be compared with BPM: 120 is stored as
    // (120 - 20) / 280, about 0.357.
    EXPECT_EQ (useHost->getValue(), 1.0f);
    EXPECT_EQ (useHost->getDefaultValue(), 1.0f);
    EXPECT_TRUE (useHost->isAutomatable());
    EXPECT_TRUE (useHost->getLabel().isEmpty());
    EXPECT_TRUE (useHost->isBoolean());
    EXPECT_TRUE (useHost->isDiscrete());
    EXPECT_EQ (useHost->getNumSteps(), 2);

    EXPECT_EQ (manual->getParameterID(), "manualBpm");
    EXPECT_EQ (manual->getName (100), "Manual BPM");
    EXPECT_FLOAT_EQ (manual->convertFrom0to1 (manual->getValue()), 120.0f);
    EXPECT_FLOAT_EQ (manual->convertFrom0to1 (manual->getDefaultValue()), 120.0f);
    const auto& range = manual->getNormalisableRange();
    EXPECT_EQ (range.start, 20.0f);
    EXPECT_EQ (range.end, 300.0f);
    // The interval is the grid every requested tempo snaps to. With a skew of 1 the normalised
    // value maps linearly onto 20..300, so a change to either would shift what existing automation
    // plays back.
    EXPECT_EQ (range.interval, 0.01f);
    EXPECT_EQ (range.skew, 1.0f);
    EXPECT_TRUE (manual->isAutomatable());
    EXPECT_TRUE (manual->getLabel().isEmpty());
    EXPECT_FALSE (manual->isBoolean());
    EXPECT_FALSE (manual->isDiscrete());
    // A continuous parameter reports the framework's default step count, although its range has an
    // interval of 0.01.
    EXPECT_EQ (manual->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_EQ (manual->getVersionHint(), 0);
    EXPECT_EQ (useHost->getVersionHint(), 0);
    EXPECT_EQ (manual->getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_EQ (useHost->getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_FALSE (manual->isMetaParameter());
    EXPECT_FALSE (manual->isOrientationInverted());
}

TEST (Parameters, ManualTempoIsClampedAndSnapped)
{
    struct Case
    {
        float requested, expected;
    };

    // Values are limited to 20..300 and rounded to the nearest 0.01 counted from 20. For 123.456
    // that is 10345.6 steps, rounded to 10346, which gives 123.46; 20.004 is 0.4 of a step and
    // falls back to 20; 299.999 is 27999.9 steps and reaches 300.
    const Case cases[] = { { 10.0f, 20.0f }, { 500.0f, 300.0f }, { 123.456f, 123.46f }, { 20.004f, 20.0f }, { 299.999f, 300.0f }, { 98.5f, 98.5f } };
    OrbivexAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        setPlainValue (processor, ParameterIds::manualBpm, c.requested);
        // The raw parameter value and the processor's getter must agree on the snapped tempo. The
        // tolerance is a hundredth of one step, so it absorbs float rounding but not a missed
        // snap.
        EXPECT_NEAR (rawValue (processor, ParameterIds::manualBpm), c.expected, 1.0e-4f);
        EXPECT_NEAR (processor.getManualBpm(), c.expected, 1.0e-4);
    }
}

TEST (Parameters, DefaultTextConversion)
{
    OrbivexAudioProcessor processor;
    auto& manual = parameter (processor, ParameterIds::manualBpm);
    auto& useHost = parameter (processor, ParameterIds::useHost);

    EXPECT_EQ (manual.getCurrentValueAsText(), "120.00");
    // getValueForText returns a normalised value, hence the conversion back to BPM before
    // comparing.
    EXPECT_NEAR (manual.convertFrom0to1 (manual.getValueForText ("98.5")), 98.5f, 1.0e-4f);
    EXPECT_EQ (useHost.getCurrentValueAsText(), "On");
    setPlainValue (processor, ParameterIds::useHost, 0.0f);
    EXPECT_EQ (useHost.getCurrentValueAsText(), "Off");
}

TEST (SavedState, IsTheFrameworkBinaryLayoutByteForByte)
{
    OrbivexAudioProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Nine bytes are the frame around the text: four of magic, four of length and one closing
    // zero. A smaller block would make the subtraction below wrap around and the reads run past
    // the data.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The stored length is little-endian on any machine and counts only the text, not the zero
    // that follows it.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = savedText (block);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.containsChar ('\r'));
    // A new processor has neither an editor size nor a host tempo, so the root carries no
    // attributes at all.
    EXPECT_EQ (text,
               R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="120.0"/><PARAM id="useHost" value="1.0"/></PARAMETERS>)");
}

TEST (SavedState, RoundTripsParametersAndEditorSize)
{
    OrbivexAudioProcessor source;
    setPlainValue (source, ParameterIds::manualBpm, 142.37f);
    setPlainValue (source, ParameterIds::useHost, 0.0f);
    source.setEditorSize (1300, 900);
    const auto block = saveState (source);

    OrbivexAudioProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_NEAR (restored.getManualBpm(), 142.37, 1.0e-4);
    EXPECT_FALSE (restored.isUsingHostBpm());
    EXPECT_EQ (restored.getEditorSize().width, 1300);
    EXPECT_EQ (restored.getEditorSize().height, 900);
    // Beyond equal values, saving a restored state must give identical bytes, so repeated loading
    // and saving cannot drift.
    EXPECT_EQ (saveState (restored), block);
}

// The editor's size travels as the root's "editorWidth" and "editorHeight", as 0.1.11 wrote and read
// them, but lives in the processor: the parameter tree the host copies carries no size of its own.
TEST (SavedState, TheEditorSizeKeepsTheFormatOf0111)
{
    // Holds the children and the closing root tag; each case below puts its own declaration and
    // opening tag in front.
    const auto params = std::string (R"(<PARAM id="manualBpm" value="97.25"/><PARAM id="useHost" value="0.0"/></PARAMETERS>)");

    struct Case
    {
        const char* what;
        std::string xml;
        // nullopt means the attribute was absent, which is not the same as 0: "abc" is present and
        // reads as 0.
        std::optional<int> width, height;
        std::string savedAgain; // what the next save writes: the same bytes unless given
    };

    // Sizes are kept as given, even 2000 x 300, because the processor does not limit them. A
    // fraction is cut off, so "1250.7" becomes 1250, and the next save writes the integer. The
    // hostBpm case must survive a save although no block has been processed.
    const Case cases[] = {
        { "as 0.1.11 saved it", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS editorWidth="1300" editorHeight="900">)" + params, 1300, 900, {} },
        { "no size", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)" + params, std::nullopt, std::nullopt, {} },
        { "with the host's tempo", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS editorWidth="1040" editorHeight="1250" hostBpm="140.0">)" + params, 1040, 1250, {} },
        { "beyond the editor's limits", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS editorWidth="2000" editorHeight="300">)" + params, 2000, 300, {} },
        { "the width alone", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS editorWidth="1222">)" + params, 1222, std::nullopt, {} },
        // Read as the editor always read them, and written back as the numbers they were read as.
        { "not whole numbers", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS editorWidth="1250.7" editorHeight="abc">)" + params, 1250, 0, R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS editorWidth="1250" editorHeight="0">)" + params },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrbivexAudioProcessor processor;
        processor.setEditorSize (1111, 777); // a size of its own, which a restored state replaces
        const auto block = makeSavedBlock (c.xml);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        // With only a width in the state the height must become empty, not stay at 777: a restore
        // replaces the size as a whole.
        EXPECT_EQ (processor.getEditorSize().width, c.width);
        EXPECT_EQ (processor.getEditorSize().height, c.height);
        EXPECT_FALSE (processor.apvts.state.hasProperty ("editorWidth"));
        EXPECT_FALSE (processor.apvts.state.hasProperty ("editorHeight"));
        EXPECT_EQ (savedText (saveState (processor)).toStdString(), c.savedAgain.empty() ? c.xml : c.savedAgain);
    }

    // A fresh instance whose editor never stored a size saves none; once it did, the next save has it.
    OrbivexAudioProcessor fresh;
    EXPECT_FALSE (savedText (saveState (fresh)).contains ("editor"));
    fresh.setEditorSize (1180, 860);
    // The closing bracket in the expected text also shows that nothing but the two sizes is
    // written on the root.
    EXPECT_TRUE (savedText (saveState (fresh)).contains (R"(<PARAMETERS editorWidth="1180" editorHeight="860">)"));
}

// Owns its bytes, so an entry does not depend on the block it was cut from.
struct RejectedInput
{
    const char* what;
    juce::MemoryBlock data;
};

// Refusal is all or nothing: a bad block must leave the tempo, the switch and the editor size as
// they were.
TEST (SavedState, IgnoresEveryMalformedBlock)
{
    const auto valid = makeSavedBlock (validXml);
    // Eight bytes hold the magic and the length but no text; five bytes end inside the length
    // field.
    juce::MemoryBlock eightBytes (valid.getData(), 8);
    juce::MemoryBlock shortOfZero (valid.getData(), 5);

    // The zero and negative length cases carry intact text, so the length field alone must refuse
    // them; 0x80000000 is negative as a signed 32-bit number. The text cut at 80 characters ends
    // right after the opening quote of the tempo's value. The PRESET block is well-formed XML,
    // refused for its root name.
    const RejectedInput inputs[] = {
        { "empty", {} },
        { "five bytes", shortOfZero },
        { "eight bytes", eightBytes },
        { "wrong magic", makeSavedBlock (validXml, "VC1!") },
        { "zero length", makeSavedBlock (validXml, "VC2!", 0u) },
        { "negative length", makeSavedBlock (validXml, "VC2!", 0x80000000u) },
        { "not XML", makeSavedBlock ("this is not xml at all") },
        { "truncated XML", makeSavedBlock (validXml.substr (0, 80)) },
        { "another root", makeSavedBlock (R"(<?xml version="1.0" encoding="UTF-8"?> <PRESET><PARAM id="manualBpm" value="77.25"/></PRESET>)") },
    };

    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.what);
        OrbivexAudioProcessor processor;
        // None of these values is a default or appears in validXml, so both a reset and a partial
        // restore would show up below.
        setPlainValue (processor, ParameterIds::manualBpm, 150.0f);
        setPlainValue (processor, ParameterIds::useHost, 0.0f);
        processor.setEditorSize (1111, 777);

        processor.setStateInformation (input.data.getData(), static_cast<int> (input.data.getSize()));

        EXPECT_NEAR (processor.getManualBpm(), 150.0, 1.0e-4);
        EXPECT_FALSE (processor.isUsingHostBpm());
        EXPECT_EQ (processor.getEditorSize().width, 1111);
        EXPECT_EQ (processor.getEditorSize().height, 777);
    }

    OrbivexAudioProcessor processor;
    // No data at all must be harmless too, and leaves the default tempo in place.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.getManualBpm(), 120.0);
}

TEST (SavedState, RestoresFromHandMadeBlocks)
{
    struct Case
    {
        const char* what;
        // A view is enough here: it refers to string literals or to validXml, which outlive the
        // test.
        std::string_view xml;
        double manual;
        bool useHost;
    };

    // Children are matched by id, not position, and the root name regardless of case. A parameter
    // missing from the state returns to its default instead of keeping its current value. Tempos
    // are clamped, 5000 to 300 and -3 to 20, while the switch goes to the nearer end: 0.2 is off
    // and 0.9 is on.
    const Case cases[] = {
        { "both children", validXml, 77.25, false },
        { "children in another order", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="useHost" value="0"/><PARAM id="manualBpm" value="61"/></PARAMETERS>)", 61.0, false },
        { "useHost missing goes back to on", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="88"/></PARAMETERS>)", 88.0, true },
        { "root name in other case", R"(<?xml version="1.0" encoding="UTF-8"?> <parameters><PARAM id="manualBpm" value="99"/><PARAM id="useHost" value="0"/></parameters>)", 99.0, false },
        { "out of range is clamped", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="5000"/><PARAM id="useHost" value="0.2"/></PARAMETERS>)", 300.0, false },
        { "below range is clamped", R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="-3"/><PARAM id="useHost" value="0.9"/></PARAMETERS>)", 20.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrbivexAudioProcessor processor;
        setPlainValue (processor, ParameterIds::manualBpm, 150.0f);
        // Off is the opposite of the default, so the case without useHost can pass only if the
        // restore really resets it.
        setPlainValue (processor, ParameterIds::useHost, 0.0f);

        const auto block = makeSavedBlock (c.xml);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_NEAR (processor.getManualBpm(), c.manual, 1.0e-4);
        EXPECT_EQ (processor.isUsingHostBpm(), c.useHost);
    }
}

TEST (SavedState, LengthLargerThanTheDataParsesWhatIsPresent)
{
    // The text is 134 characters long, far less than the 100000 claimed. The length acts as an
    // upper limit, so an overlong one is cut to the data present, unlike zero or negative lengths,
    // which are refused.
    auto block = makeSavedBlock (validXml, "VC2!", 100000u);
    OrbivexAudioProcessor processor;
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_NEAR (processor.getManualBpm(), 77.25, 1.0e-4);
    EXPECT_FALSE (processor.isUsingHostBpm());
}

// The state names no useHost, so the switch goes to its default, on. The effective tempo must then
// still be the 150 the host reported, not the restored manual 61.
TEST (SavedState, RestoreDoesNotForgetTheHostTempoFlag)
{
    OrbivexAudioProcessor processor;
    struct PlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (150.0);
            return info;
        }
    } playHead;

    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    // Only processing a block makes the processor ask the play head for its tempo.
    processor.processBlock (buffer, midi);

    const auto block = makeSavedBlock (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="61"/></PARAMETERS>)");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (processor.getEffectiveBpm(), 150.0);
}

// A host reopening a stopped session may send its tempo only when it next changes: the tempo it
// last reported is kept with the state and used until it reports one.
struct SavedHostTempo : ::testing::Test
{
    // Lets the host report a tempo for one short block, then detaches the play head. Whatever the
    // processor answers afterwards comes from what it remembered, and it keeps no pointer to the
    // fixture's play head.
    static void runBlockAt (OrbivexAudioProcessor& processor, TestPlayHead& playHead, double bpm)
    {
        playHead.setBpm (bpm);
        processor.setPlayHead (&playHead);
        juce::AudioBuffer<float> buffer (2, 16);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        processor.setPlayHead (nullptr);
    }

    static void restore (OrbivexAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // The value goes into the attribute unescaped, so it must not contain quotes or markup. The
    // switch is on and the manual tempo is 77.25, which makes an effective 77.25 the sign that the
    // host tempo was not taken.
    static juce::MemoryBlock stateWithHostTempo (const char* value)
    {
        return makeSavedBlock (std::string (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS hostBpm=")") + value
                               + R"("><PARAM id="manualBpm" value="77.25"/><PARAM id="useHost" value="1.0"/></PARAMETERS>)");
    }

    TestPlayHead playHead;
};

TEST_F (SavedHostTempo, ReopensTheProjectAtItUntilTheHostReportsOne)
{
    OrbivexAudioProcessor played;
    runBlockAt (played, playHead, 140.0);
    const auto saved = saveState (played);
    // The text includes the end of the tag: without an editor size, hostBpm is the only attribute.
    EXPECT_TRUE (savedText (saved).contains (R"(<PARAMETERS hostBpm="140.0">)")) << savedText (saved);

    OrbivexAudioProcessor reopened;
    restore (reopened, saved);
    EXPECT_EQ (reopened.getEffectiveBpm(), 140.0);
    EXPECT_FALSE (reopened.apvts.state.hasProperty ("hostBpm")) << "it is no parameter and no editor setting";

    setPlainValue (reopened, ParameterIds::useHost, 0.0f);
    // Switching to manual and back must not drop the restored tempo: 120 is the manual default,
    // and 140 returns with the switch.
    EXPECT_EQ (reopened.getEffectiveBpm(), 120.0);
    setPlainValue (reopened, ParameterIds::useHost, 1.0f);
    EXPECT_EQ (reopened.getEffectiveBpm(), 140.0);

    // Saved again before the host reported anything, the project keeps its tempo.
    EXPECT_EQ (saveState (reopened), saved);

    // The first tempo the host really reports replaces the restored one, both in effect and in the
    // next save.
    runBlockAt (reopened, playHead, 96.5);
    EXPECT_EQ (reopened.getEffectiveBpm(), 96.5);
    EXPECT_TRUE (savedText (saveState (reopened)).contains (R"(hostBpm="96.5")"));
}

TEST_F (SavedHostTempo, AStateWithoutOneLoadsAsBefore)
{
    // Every state 0.1.11 saved, and one from a host that never reported a tempo.
    OrbivexAudioProcessor processor;
    restore (processor, stateWithHostTempo ("140"));
    EXPECT_EQ (processor.getEffectiveBpm(), 140.0);

    // validXml turns useHost off, so 77.25 is simply the manual tempo. That the restored 140 was
    // dropped shows in the next save, which has no hostBpm.
    restore (processor, makeSavedBlock (validXml));
    EXPECT_EQ (processor.getEffectiveBpm(), 77.25);
    EXPECT_FALSE (savedText (saveState (processor)).contains ("hostBpm"));

    OrbivexAudioProcessor fresh;
    EXPECT_FALSE (savedText (saveState (fresh)).contains ("hostBpm"));
}

// A tempo reported by the host outranks the one in a state, even with the play head already
// detached. The save must write 150 as well, or reopening the project would bring back the stale
// 90.
TEST_F (SavedHostTempo, ALiveHostTempoWinsOverARestoredOne)
{
    OrbivexAudioProcessor processor;
    runBlockAt (processor, playHead, 150.0);
    restore (processor, stateWithHostTempo ("90"));
    EXPECT_EQ (processor.getEffectiveBpm(), 150.0);
    EXPECT_TRUE (savedText (saveState (processor)).contains (R"(hostBpm="150.0")"));
}

TEST_F (SavedHostTempo, OnlyAPositiveFiniteTempoIsTaken)
{
    struct Case
    {
        const char* saved;
        double effective;
    };

    // 77.25 marks a refused value, where the manual tempo applies although the switch is on. "0.5"
    // is taken but takes effect as 1, the lower limit, while 1e300 shows there is no upper one.
    // "140 BPM" counts as 140, because reading stops after the leading number.
    constexpr Case cases[] {
        { "97.5", 97.5 },
        { "1e300", 1.0e300 },
        { "0.5", 1.0 },
        { "0", 77.25 },
        { "-140", 77.25 },
        { "nan", 77.25 },
        { "inf", 77.25 },
        { "abc", 77.25 },
        { "", 77.25 },
        { "1e999999999", 77.25 },
        { "140 BPM", 140.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.saved);
        OrbivexAudioProcessor processor;
        // Starting from off, the effective tempo can follow the host value only if the restore
        // also turned the switch on.
        setPlainValue (processor, ParameterIds::useHost, 0.0f);
        restore (processor, stateWithHostTempo (c.saved));
        EXPECT_EQ (processor.getEffectiveBpm(), c.effective);
        EXPECT_FALSE (processor.apvts.state.hasProperty ("hostBpm"));
        // An empty string means no rule was broken, so even refused values must leave a consistent
        // processor.
        EXPECT_EQ (findStateProblem (processor), "");
    }
}
}
