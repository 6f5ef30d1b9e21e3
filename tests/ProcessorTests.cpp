/*
 * Drives the plugin processor as a host would and checks the tempo it reports, the texts made from
 * that tempo, its parameters and state, and the audio and MIDI it passes through. A host tempo
 * goes from the play head into the processor when a block is processed; a manual tempo arrives
 * through a parameter or a saved state and counts without a block. getEffectiveBpm chooses between
 * them and feeds makeTimingRows and timingTableText. Table-driven tests reuse one processor for
 * all their cases, so the order of steps and the resets between them matter.
 */
#include "core/TimingCalculator.h"
#include "plugin/OrbivexAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/Parameters.h"
#include "support/StateChecks.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct ProcessorFixture : ::testing::Test
{
    ProcessorFixture()
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, 512);
    }

    // Processes one short block of silence, so that the processor reads the play head. A tempo set
    // on the play head doesn't count until this has run. The buffer is cleared because a new
    // AudioBuffer holds undefined samples.
    void runBlock()
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Declared before the processor, so it is destroyed after it: the processor holds a pointer to
    // this play head for as long as it lives.
    TestPlayHead playHead;
    OrbivexAudioProcessor processor;
};

// No block has run here, so the 120 BPM reported as the host tempo is only the starting value, not
// something a play head gave.
TEST_F (ProcessorFixture, StartsAtDefaultsWithoutHostTempo)
{
    EXPECT_EQ (processor.getEffectiveBpm(), 120.0);
    EXPECT_TRUE (processor.isUsingHostBpm());
    EXPECT_EQ (processor.getHostBpm(), 120.0);
    EXPECT_EQ (processor.getManualBpm(), 120.0);
    EXPECT_EQ (processor.getName(), "Orbivex");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

// Each step is one audio block; the tempo the play head carries, then what the processor reports.
struct TempoStep
{
    const char* what;
    // Empty means that the play head still reports a position, but one without a tempo.
    std::optional<double> reported;
    // The host tempo is kept exactly as reported, even when it is zero, negative or infinite.
    double expectedHost;
    // The tempo in force is the stored one made usable: at least 1, finite, and rid of tiny noise.
    double expectedEffective;
};

TEST_F (ProcessorFixture, FollowsTheHostTempoBlockByBlock)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    // The order matters, because the processor remembers the last tempo: the two steps without one
    // expect the 140 left by the first. Close to the floor, 1.0000001 counts as noise and reads
    // 1.0, while 1.0001 is far enough away to stay.
    const TempoStep steps[] = {
        { "first tempo", 140.0, 140.0, 140.0 },
        { "block without tempo keeps it", std::nullopt, 140.0, 140.0 },
        { "another block without tempo", std::nullopt, 140.0, 140.0 },
        { "below the floor", 0.5, 0.5, 1.0 },
        { "no upper bound", 999.0, 999.0, 999.0 },
        { "zero", 0.0, 0.0, 1.0 },
        { "negative", -60.0, -60.0, 1.0 },
        { "huge", 1.0e9, 1.0e9, 1.0e9 },
        { "infinity floors like NaN", infinity, infinity, 1.0 },
        { "minus infinity", -infinity, -infinity, 1.0 },
        { "smallest subnormal", std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min(), 1.0 },
        { "exactly the floor", 1.0, 1.0, 1.0 },
        { "just above the floor", 1.0001, 1.0001, 1.0001 },
        { "noise just above the floor", 1.0000001, 1.0000001, 1.0 },
        { "largest finite", std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max() },
        { "back to a normal tempo", 98.5, 98.5, 98.5 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);

        if (step.reported)
            playHead.setBpm (*step.reported);
        else
            playHead.clearBpm();

        runBlock();
        EXPECT_EQ (processor.getHostBpm(), step.expectedHost);
        EXPECT_EQ (processor.getEffectiveBpm(), step.expectedEffective);
    }

    // NaN is handled outside the table because it is unequal even to itself, so EXPECT_EQ on the
    // stored host tempo could not pass.
    playHead.setBpm (nan);
    runBlock();
    EXPECT_TRUE (std::isnan (processor.getHostBpm()));
    EXPECT_EQ (processor.getEffectiveBpm(), 1.0);
}

TEST_F (ProcessorFixture, KeepsLastValuesWithoutPlayHeadOrPosition)
{
    playHead.setBpm (133.0);
    runBlock();

    // From here the play head is still attached but gives no position at all, which is a different
    // case from a position without a tempo. Next, the play head itself is taken away.
    playHead.setReportsPosition (false);
    runBlock();
    EXPECT_EQ (processor.getEffectiveBpm(), 133.0);

    processor.setPlayHead (nullptr);
    runBlock();
    EXPECT_EQ (processor.getEffectiveBpm(), 133.0);

    // Nothing in the lifecycle forgets a reported tempo.
    processor.releaseResources();
    // Prepared again with another sample rate and block size, and with no play head attached, so
    // the 133 can only be the remembered value.
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.getEffectiveBpm(), 133.0);
}

TEST_F (ProcessorFixture, StandaloneTransportWithoutTempoGivesManualTempo)
{
    playHead.clearBpm();
    setPlainValue (processor, ParameterIds::manualBpm, 87.5f);
    runBlock();

    EXPECT_TRUE (processor.isUsingHostBpm());
    // The switch is on, but no block has carried a tempo yet, so the manual one stands in. 87.5
    // differs from the host default of 120, which shows which of the two was used.
    EXPECT_EQ (processor.getEffectiveBpm(), 87.5);
    EXPECT_EQ (processor.getHostBpm(), 120.0);
}

TEST_F (ProcessorFixture, UseHostSwitchChoosesTheSourceAtOnce)
{
    setPlainValue (processor, ParameterIds::manualBpm, 90.0f);
    playHead.setBpm (140.0);
    runBlock();
    EXPECT_EQ (processor.getEffectiveBpm(), 140.0);

    // No block runs between this change and the checks, so the switch must be read when the tempo
    // is asked for, not when audio is processed.
    setPlainValue (processor, ParameterIds::useHost, 0.0f);
    EXPECT_FALSE (processor.isUsingHostBpm());
    EXPECT_EQ (processor.getEffectiveBpm(), 90.0);

    // Switching back needs no new block: the stored host tempo is still valid.
    setPlainValue (processor, ParameterIds::useHost, 1.0f);
    EXPECT_EQ (processor.getEffectiveBpm(), 140.0);
}

// A manual tempo as the user typed it, and the 1/8 triplet cell worked out by hand for exactly
// that tempo. The float the parameter keeps for most of these gives other roundings.
struct TypedTempo
{
    double typed;
    const char* eighthTriplet;
};

// The three ways a manual tempo arrives: typed into the slider's box, automated by a host as a
// normalised value, and restored from a saved state.
enum class TempoPath
{
    typed,
    automated,
    restored
};

// Sends one tempo down the chosen path, so that the same expectations can be checked on all three.
// It returns void because ASSERT_NE needs that; a failed assertion leaves only this helper, and
// the calling test goes on.
void setManualTempo (OrbivexAudioProcessor& processor, TempoPath path, double bpm)
{
    if (path == TempoPath::typed)
    {
        setPlainValue (processor, ParameterIds::manualBpm, static_cast<float> (bpm));
    }
    else if (path == TempoPath::automated)
    {
        auto* parameter = processor.apvts.getParameter (ParameterIds::manualBpm);
        ASSERT_NE (parameter, nullptr);
        // Maps the range 20 to 300 onto 0 to 1: 120.01 becomes 100.01 / 280, about 0.35718. A
        // float can't hold that exactly, so the processor has to get back to the typed hundredth
        // by itself.
        parameter->setValueNotifyingHost (static_cast<float> ((bpm - 20.0) / 280.0));
    }
    else
    {
        // Builds by hand the state a session would hold: a root element with one PARAM child that
        // carries an id and a value. The value is written with two decimals, as fine as the typed
        // tempos in the table.
        juce::XmlElement root ("PARAMETERS");
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", ParameterIds::manualBpm);
        child->setAttribute ("value", juce::String (bpm, 2));

        juce::MemoryBlock block;
        // Wraps the XML in the framework's binary form, as setStateInformation takes raw bytes and
        // their size rather than an XML element.
        juce::AudioProcessor::copyXmlToBinary (root, block);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }
}

TEST_F (ProcessorFixture, AManualTempoReadsAsTheTempoTypedAndTheTableIsForIt)
{
    // A 1/8 triplet lasts a third of a beat, so 20000 / bpm milliseconds and bpm / 20 Hz. For
    // 120.01 that gives 166.6528 ms and 6.0005 Hz, shown as 166.65 and 6.00.
    const TypedTempo cases[] = {
        { 87.3, "229.10 ms / 4.37 Hz" },
        { 123.45, "162.01 ms / 6.17 Hz" },
        { 20.0, "1000.00 ms / 1.00 Hz" },
        { 300.0, "66.67 ms / 15.00 Hz" },
        { 20.01, "999.50 ms / 1.00 Hz" },
        { 33.33, "600.06 ms / 1.67 Hz" },
        { 64.1, "312.01 ms / 3.21 Hz" },
        { 98.6, "202.84 ms / 4.93 Hz" },
        { 120.01, "166.65 ms / 6.00 Hz" },
        { 133.33, "150.00 ms / 6.67 Hz" },
        { 150.15, "133.20 ms / 7.51 Hz" },
        { 172.35, "116.04 ms / 8.62 Hz" },
        { 299.99, "66.67 ms / 15.00 Hz" },
    };
    const std::pair<TempoPath, const char*> paths[] = { { TempoPath::typed, "typed" }, { TempoPath::automated, "automated" }, { TempoPath::restored, "restored" } };

    for (const auto& [path, what] : paths)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (what) + " " + juce::String (c.typed, 2));
            setManualTempo (processor, path, c.typed);

            // Exact equality with the double is intended: 87.3 stored as a float reads back as
            // about 87.300003, which would fail here.
            EXPECT_EQ (processor.getManualBpm(), c.typed);
            EXPECT_EQ (processor.getEffectiveBpm(), c.typed); // no host tempo yet

            const auto rows = makeTimingRows (processor.getEffectiveBpm());
            // Rows begin at the whole note and halve from there, so row 3 is the 1/8 note.
            EXPECT_EQ (rows[3].triplet, c.eighthTriplet);

            const auto text = timingTableText (processor.getEffectiveBpm());
            EXPECT_TRUE (text.contains ("\nBPM: " + juce::String (c.typed, 2) + "\n"));
            // Compares the whole table with one made from the typed double, so a leftover of float
            // rounding that changes any other row shows up too.
            EXPECT_EQ (text, timingTableText (c.typed));
        }
    }
}

TEST_F (ProcessorFixture, TheHostTempoIsNotPutOnTheManualGrid)
{
    // On the manual grid of hundredths, 87.304 would become 87.30 and 20.001 would become 20.00.
    // Host tempos must keep those digits.
    for (const auto reported : { 87.3, 87.304, 123.4567, 20.001 })
    {
        SCOPED_TRACE (reported);
        playHead.setBpm (reported);
        runBlock();
        EXPECT_EQ (processor.getEffectiveBpm(), reported);
    }
}

// Host tempos a block at a time: noise around a round tempo, the same tempo from a host that
// reports it exactly, and the table both give.
struct NoisyTempo
{
    double reported;
    // The tempo expected in force, which is also the one the comparison table is made from.
    double reads;
};

TEST_F (ProcessorFixture, AHostTempoReadsTheSameThroughItsFloatNoise)
{
    // Being 0.00004 away from a round tempo, as 999.99996 is, still counts as noise. The later
    // entries are thousandths away from the nearest hundredth, so they pass through unchanged.
    const NoisyTempo cases[] = {
        { 162.9999989, 163.0 },
        { 163.0000011, 163.0 },
        { 163.0, 163.0 },
        { 119.99999999, 120.0 },
        { 98.50000004, 98.5 },
        { 299.99997, 300.0 },
        { 999.99996, 1000.0 },
        { 1.00000001, 1.0 },
        // A tempo a host really set, not noise: it stays.
        { 163.0046, 163.0046 },
        { 87.304, 87.304 },
        { 123.4567, 123.4567 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.reported, 10));
        playHead.setBpm (c.reported);
        runBlock();

        EXPECT_EQ (processor.getEffectiveBpm(), c.reads);
        EXPECT_EQ (timingTableText (processor.getEffectiveBpm()), timingTableText (c.reads));
    }

    // The 1/4 triplet at 163 lies on a rounding tie, where the noise showed.
    playHead.setBpm (162.9999989);
    runBlock();
    // A 1/4 triplet runs at bpm / 40 Hz, and 163 / 40 = 4.075 is shown as 4.08. Taken as reported,
    // 162.9999989 would give about 4.07499997 and show 4.07.
    EXPECT_EQ (makeTimingRows (processor.getEffectiveBpm())[2].triplet, "245.40 ms / 4.08 Hz");
}

// Every number a cell, read-out or copied text shows: no "inf" or "nan", and short enough for
// its place.
void expectShortFiniteNumbers (const juce::String& text)
{
    // Searches the whole text, labels included, so a row or column title containing these letters
    // would fail as well.
    EXPECT_FALSE (text.containsIgnoreCase ("inf")) << text;
    EXPECT_FALSE (text.containsIgnoreCase ("nan")) << text;

    juce::StringArray words;
    words.addTokens (text, " \t\n", {});

    for (const auto& word : words)
    {
        // Units, separators and note names such as 1/4 contain other characters and are skipped,
        // which leaves the plain numbers. 1000000.00, for example, has 10 characters and is within
        // the limit.
        if (word.containsOnly ("0123456789.-"))
        {
            EXPECT_LE (word.length(), 13) << word;
        }
    }
}

struct ExtremeTempo
{
    const char* what;
    double reported;
    // What getEffectiveBpm returns. It can be far above what the table shows, so it is kept apart
    // from tempoLine.
    double effective;
    const char* tempoLine;
};

TEST_F (ProcessorFixture, EveryHostTempoGivesFiniteShortNumbers)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();
    const auto largest = std::numeric_limits<double>::max();

    // Two limits meet here. The processor turns anything non-finite or below 1 into 1, but leaves
    // large finite tempos alone; the table text then stops at 1000000.00. So 1e308 stays 1e308 in
    // the processor, while infinity drops to 1.
    const ExtremeTempo cases[] = {
        { "1e308", 1.0e308, 1.0e308, "BPM: 1000000.00" },
        { "largest double", largest, largest, "BPM: 1000000.00" },
        { "a billion", 1.0e9, 1.0e9, "BPM: 1000000.00" },
        { "the fastest shown", 1.0e6, 1.0e6, "BPM: 1000000.00" },
        { "a fast host", 999.0, 999.0, "BPM: 999.00" },
        { "infinity", infinity, 1.0, "BPM: 1.00" },
        { "minus infinity", -infinity, 1.0, "BPM: 1.00" },
        { "NaN", nan, 1.0, "BPM: 1.00" },
        { "zero", 0.0, 1.0, "BPM: 1.00" },
        { "negative", -60.0, 1.0, "BPM: 1.00" },
        { "smallest subnormal", std::numeric_limits<double>::denorm_min(), 1.0, "BPM: 1.00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        playHead.setBpm (c.reported);
        runBlock();

        // The host tempo keeps its lack of an upper bound; only what is shown stops.
        EXPECT_EQ (processor.getEffectiveBpm(), c.effective);

        const auto text = timingTableText (processor.getEffectiveBpm());
        EXPECT_TRUE (text.contains ("\n" + juce::String (c.tempoLine) + "\n")) << text;
        expectShortFiniteNumbers (text);

        // The cells are checked as well as the text, because the editor can show them without
        // going through timingTableText.
        for (const auto& row : makeTimingRows (processor.getEffectiveBpm()))
            for (const auto* cell : { &row.normal, &row.dotted, &row.triplet, &row.seconds })
                expectShortFiniteNumbers (*cell);
    }

    // 0 and negative tempos show the 1 BPM table, as a tempo below 1 always has.
    playHead.setBpm (-60.0);
    runBlock();
    // At 1 BPM a beat lasts 60000 ms, so a whole note takes 240000 ms. Its rate of 1 / 240 =
    // 0.0042 Hz rounds to 0.00.
    EXPECT_EQ (makeTimingRows (processor.getEffectiveBpm())[0].normal, "240000.00 ms / 0.00 Hz");
}

// Normalised values as a host's automation sends them, on each parameter; what the parameter
// then holds (normalised), and the tempo in force.
struct NormalisedCase
{
    const char* what;
    // The same raw value goes to both parameters, one after the other.
    float sent;
    float manualHolds;
    // The switch isn't rounded to 0 or 1: it holds 0.75 as sent, and counts as on from 0.5
    // upwards.
    float useHostHolds;
};

TEST_F (ProcessorFixture, ANormalisedValueIsAlwaysFiniteAndInRange)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();
    const auto start = 0.25f; // 90 BPM, host tempo off

    // Infinities can be limited to the nearer end of the range, but NaN is neither above nor below
    // anything, so the parameter keeps what it had. The values held are all exact in binary, which
    // allows the plain equality checks below.
    const NormalisedCase cases[] = {
        { "NaN keeps the last good value", nan, start, 0.0f },
        { "minus NaN", -nan, start, 0.0f },
        { "above the range", 2.0f, 1.0f, 1.0f },
        { "below the range", -1.0f, 0.0f, 0.0f },
        { "infinity", infinity, 1.0f, 1.0f },
        { "minus infinity", -infinity, 0.0f, 0.0f },
        { "in range", 0.75f, 0.75f, 0.75f },
    };

    auto* manual = processor.apvts.getParameter (ParameterIds::manualBpm);
    auto* useHost = processor.apvts.getParameter (ParameterIds::useHost);
    ASSERT_NE (manual, nullptr);
    ASSERT_NE (useHost, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both parameters go back to known values before each case. Without this, the NaN cases
        // would keep whatever the case before them had left.
        manual->setValueNotifyingHost (start);
        useHost->setValueNotifyingHost (0.0f);

        manual->setValueNotifyingHost (c.sent);
        useHost->setValueNotifyingHost (c.sent);

        EXPECT_EQ (manual->getValue(), c.manualHolds);
        EXPECT_EQ (useHost->getValue(), c.useHostHolds);
        EXPECT_TRUE (std::isfinite (rawValue (processor, ParameterIds::manualBpm)));
        EXPECT_TRUE (std::isfinite (rawValue (processor, ParameterIds::useHost)));
        // The normalised value maps linearly to 20 to 300 BPM: 0.75 gives 20 + 210 = 230.
        EXPECT_EQ (processor.getManualBpm(), 20.0 + 280.0 * c.manualHolds);
        EXPECT_EQ (processor.isUsingHostBpm(), c.useHostHolds >= 0.5f);
        EXPECT_TRUE (std::isfinite (processor.getEffectiveBpm()));

        // The texts a host shows for what it sent are those of the value in force.
        EXPECT_EQ (manual->getText (c.sent, 0), manual->getText (c.manualHolds, 0));
        EXPECT_EQ (useHost->getText (c.sent, 0), useHost->getText (c.useHostHolds, 0));

        // The state is checked as text because a bad number saved in a session would come back
        // each time that session is loaded.
        const auto saved = savedText (saveState (processor));
        EXPECT_FALSE (saved.containsIgnoreCase ("nan")) << saved;
        EXPECT_FALSE (saved.containsIgnoreCase ("inf")) << saved;
    }
}

// A value the parameter did not take as given is reported again, as the value in force, once the
// message thread runs: the host and the editor's controls would otherwise keep what was sent.
struct ValueRecorder final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }

    // Values in order of arrival: first the one sent, then any correction.
    std::vector<float> values;
    // True for the start of a gesture and false for its end.
    std::vector<bool> gestures;
};

TEST_F (ProcessorFixture, AValueNotTakenAsGivenIsReportedAsTheValueInForce)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto* id : { &ParameterIds::manualBpm, &ParameterIds::useHost })
    {
        for (const auto sent : { 2.0f, -1.0f, nan })
        {
            SCOPED_TRACE (*id + " " + juce::String (sent));
            auto* parameter = processor.apvts.getParameter (*id);
            ASSERT_NE (parameter, nullptr);
            // Starts from 0 and lets waiting messages run before the recorder is attached, so a
            // correction still due from the round before can't be counted in this one.
            parameter->setValueNotifyingHost (0.0f);
            pumpMessages (20);

            ValueRecorder recorder;
            parameter->addListener (&recorder);
            parameter->setValueNotifyingHost (sent);
            // The correction comes through the message loop, so the loop has to run here. If it
            // doesn't arrive in time, the size check below fails instead of the test hanging.
            pumpUntil ([&recorder] { return recorder.values.size() >= 2; }, 2000);
            parameter->removeListener (&recorder);

            // Exactly two reports: the value as sent and the value in force. For -1 the parameter
            // ends at the 0 it began with, and that must still be reported, or the listener would
            // be left with -1.
            ASSERT_EQ (recorder.values.size(), 2u);
            EXPECT_EQ (recorder.values.back(), parameter->getValue());
            // One gesture, opened and closed, belongs to the correction; the plain send before it
            // makes none.
            EXPECT_EQ (recorder.gestures, (std::vector<bool> { true, false }));
        }
    }

    // A value taken as given is not reported twice.
    auto* manual = processor.apvts.getParameter (ParameterIds::manualBpm);
    ValueRecorder recorder;
    manual->addListener (&recorder);
    manual->setValueNotifyingHost (0.75f);
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // in which a second report would have arrived.
    pumpMessages (50);
    manual->removeListener (&recorder);
    EXPECT_EQ (recorder.values, (std::vector<float> { 0.75f }));
}

// Texts as a host hands them over to be read as a manual tempo; what the tempo is then.
struct HostTextCase
{
    std::string text;
    double tempo;
};

TEST_F (ProcessorFixture, AHostTextIsReadExactlyAndAnUnreadableOneKeepsTheTempo)
{
    // Differs from every tempo the readable texts give, so a kept tempo can't be mistaken for a
    // parsed one.
    constexpr auto current = 77.77;

    // Readable numbers are limited to 20 to 300 and rounded to hundredths. The exponent 4294967298
    // is 2^32 + 2: cut to 32 bits, the first such text would read as 1.2e2 = 120 instead of
    // reaching the upper limit. A BPM suffix is accepted, but 12abc is refused as a whole and not
    // read as 12.
    const HostTextCase cases[] = {
        { "98.5", 98.5 },
        { " 142.37 ", 142.37 },
        { "98.5 BPM", 98.5 },
        { "1.2e4294967298", 300.0 },
        { "1e-4294967298", 20.0 },
        { "-1e400", 20.0 },
        { std::string (300, '0') + "1.2e2", 120.0 },
        { "500", 300.0 },
        { "10", 20.0 },
        { "123.456", 123.46 },
        { "nan", current },
        { "NaN", current },
        { "-nan", current },
        { "inf", current },
        { "abc", current },
        { "0x20", current },
        { "", current },
        { "12abc", current },
    };

    auto* manual = processor.apvts.getParameter (ParameterIds::manualBpm);
    ASSERT_NE (manual, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text.substr (0, 40) + "\"");
        // Set again for each case, because the case before it may have changed the tempo.
        setPlainValue (processor, ParameterIds::manualBpm, static_cast<float> (current));

        // Reading a text only returns a normalised value and leaves the parameter alone. For an
        // unreadable text that is the value of the current tempo, so sending it on below changes
        // nothing.
        const auto normalised = manual->getValueForText (juce::String (c.text));
        ASSERT_TRUE (std::isfinite (normalised));
        ASSERT_GE (normalised, 0.0f);
        ASSERT_LE (normalised, 1.0f);

        manual->setValueNotifyingHost (normalised);
        EXPECT_EQ (processor.getManualBpm(), c.tempo);
    }

    // The switch reads its words as the framework always has.
    auto* useHost = processor.apvts.getParameter (ParameterIds::useHost);
    EXPECT_EQ (useHost->getValueForText ("Off"), 0.0f);
    EXPECT_EQ (useHost->getValueForText ("on"), 1.0f);
    EXPECT_EQ (useHost->getValueForText ("nan"), 0.0f);
}

TEST (ProcessorLayouts, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };

    const Case cases[] = {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "disabled input, stereo output", Set::disabled(), Set::stereo(), false },
        { "both disabled", Set::disabled(), Set::disabled(), false },
    };

    OrbivexAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }

    // Here the input bus doesn't exist at all, whereas the disabled cases above have a bus without
    // channels.
    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noInputBus));

    // checkBusesLayoutSupported only asks; this call applies the layout, which is why the channel
    // count changes afterwards.
    EXPECT_TRUE (processor.setBusesLayout ({ { Set::mono() }, { Set::mono() } }));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
}

// Fills each channel with a sine at half scale, shifted in phase and slightly offset by its
// channel number. Channels therefore differ, and a swap or a copy between them would be noticed:
// sample 0 is 0 on channel 0 and about 0.42 on channel 1.
juce::AudioBuffer<float> makeRamp (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, static_cast<float> (std::sin (0.01 * i + c)) * 0.5f + 1.0e-3f * static_cast<float> (c));

    return buffer;
}

TEST_F (ProcessorFixture, PassesAudioAndMidiThroughUntouched)
{
    playHead.setBpm (140.0);
    auto buffer = makeRamp (2, 512);
    // A copy with its own samples, since processBlock works on the buffer in place.
    const auto original = buffer;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 100), 300);
    const auto midiBefore = midi;

    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i)) << "channel " << c << " sample " << i;

    // Must be fatal: the loop below advances a second iterator by the expected events and would
    // run past the end if there were fewer.
    ASSERT_EQ (midi.getNumEvents(), midiBefore.getNumEvents());
    auto a = midi.begin();

    for (const auto expected : midiBefore)
    {
        const auto actual = *a++;
        EXPECT_EQ (actual.samplePosition, expected.samplePosition);
        EXPECT_EQ (actual.getMessage().getDescription(), expected.getMessage().getDescription());
    }
}

// The processor does no arithmetic on the audio, so it needs no guard against denormals: what a host
// sends comes back bit for bit, denormals, signed zeros, infinities and NaNs with their payloads alike.
TEST_F (ProcessorFixture, PassesDenormalAndNonFiniteSamplesThroughBitForBit)
{
    const juce::uint32 patterns[] = {
        0x00000001u, // the smallest denormal
        0x80000001u,
        0x007fffffu, // the largest denormal
        0x807fffffu,
        0x00400000u,
        0x80000000u, // -0
        0x7f800000u, // +infinity
        0xff800000u,
        0x7fc00000u, // a quiet NaN
        0xffc00001u, // a negative quiet NaN with a payload
        0x7f800001u, // a signalling NaN
        0x7fbfffffu,
        0x00800000u, // the smallest normal number
        0x7f7fffffu, // the largest
    };

    // Compares bits because float equality can't do it: NaN is unequal to itself, and -0 equals
    // +0.
    const auto bitsOf = [] (float value) {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    };

    constexpr int numSamples = 256;
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Shifting by the channel number puts different patterns at the same position in the
            // two channels. With 256 samples and 14 patterns, each one appears at least 18 times
            // per channel.
            const auto bits = patterns[static_cast<size_t> (i + c) % std::size (patterns)];
            float value;
            std::memcpy (&value, &bits, sizeof (value));
            buffer.setSample (c, i, value);
        }
    }

    juce::MidiBuffer midi;
    playHead.setBpm (140.0);
    // Two blocks run over the same buffer, one with a tempo and one without, so both ways through
    // the tempo handling leave the samples alone.
    processor.processBlock (buffer, midi);
    playHead.clearBpm();
    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (bitsOf (buffer.getSample (c, i)), patterns[static_cast<size_t> (i + c) % std::size (patterns)]) << "channel " << c << " sample " << i;

    EXPECT_EQ (processor.getEffectiveBpm(), 140.0);
}

// Only a processor that accepted mono in, stereo out could see more outputs than inputs.
class MonoToStereoProcessor final : public OrbivexAudioProcessor
{
public:
    // Replaces the rule that input and output must match, which refuses this layout in
    // ProcessorLayouts above.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::mono()
               && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }
};

TEST (ProcessorAudio, SurplusOutputChannelsComeOutSilent)
{
    MonoToStereoProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::stereo() } }));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 2);

    // Both channels hold signal beforehand, so channel 1 comes out silent only if the processor
    // clears it.
    auto buffer = makeRamp (2, 256);
    const auto original = buffer;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i));
        ASSERT_EQ (buffer.getSample (1, i), 0.0f);
    }
}

TEST_F (ProcessorFixture, ProcessBlockMakesNoHeapAllocation)
{
    auto buffer = makeRamp (2, 512);
    juce::MidiBuffer midi;
    // Reserves room first, so the buffer doesn't have to grow during the measured blocks.
    midi.ensureSize (256);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 0);
    playHead.setBpm (128.0);
    processor.processBlock (buffer, midi); // warm-up

    // Counts from here on, so the setup and the first block stay out of the total.
    ScopedAllocationCounter counter;

    for (int block = 0; block < 100; ++block)
    {
        if (block % 3 == 0)
            playHead.clearBpm();
        else
            playHead.setBpm (100.0 + block);

        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (counter.getCount(), 0u);
    // Block 99 is divisible by 3 and carries no tempo, so the last one reported came from block
    // 98: 100 + 98 = 198. This also shows that the measured blocks did read the play head.
    EXPECT_EQ (processor.getEffectiveBpm(), 198.0);
}

TEST (ProcessorAllocationCounter, SeesAllocations)
{
    // Guards the test above against a counter that never counts.
    ScopedAllocationCounter counter;
    // make_unique puts the String object itself on the heap, so at least one allocation has to be
    // seen.
    auto text = std::make_unique<juce::String> ("allocated on purpose");
    EXPECT_GT (counter.getCount(), 0u);
}
}
