/*
 * Feeds tempos into the processor by three routes (a play head, text typed in the slider's box, a
 * parameter change from the host) and compares what the editor then shows with the tempo expected.
 * The input has to travel before it can be read: a host tempo needs a processed block and a
 * display refresh, a typed or automated one needs the message queue pumped.
 */
#include "plugin/ParameterIds.h"
#include "support/EditorHarness.h"
#include "support/EditorTestAccess.h"
#include "support/MessageLoop.h"
#include "support/Parameters.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Matches substrings in either case, so "-INF" and "nan ms" fail, but so would an ordinary word
// such as "info".
void expectFiniteText (const juce::String& text)
{
    EXPECT_FALSE (text.containsIgnoreCase ("inf")) << text;
    EXPECT_FALSE (text.containsIgnoreCase ("nan")) << text;
}

struct HostTempoReadout
{
    const char* what;
    double reported;
    const char* readout;
};

// The largest finite tempos stop at the upper limit, whereas infinity is treated like NaN and
// falls to 1.00. The same processor serves every row, so a bad tempo must not spoil the next one.
TEST_F (EditorHarness, EveryHostTempoShowsFiniteReadouts)
{
    const HostTempoReadout cases[] = {
        { "1e308", 1.0e308, "1000000.00" },
        { "largest double", std::numeric_limits<double>::max(), "1000000.00" },
        { "infinity", std::numeric_limits<double>::infinity(), "1.00" },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), "1.00" },
        { "zero", 0.0, "1.00" },
        { "negative", -60.0, "1.00" },
        { "noise around 163", 162.9999989, "163.00" },
    };

    TestPlayHead playHead;
    processor.setPlayHead (&playHead);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        playHead.setBpm (c.reported);
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer midi;
        // A block must run between setting the tempo and refreshing, because JUCE lets a plug-in
        // query its play head only during processBlock.
        processor.processBlock (buffer, midi);
        editor->refreshDisplay();

        EXPECT_EQ (EditorTestAccess::bpmValue (*editor).getText(), c.readout);
        EXPECT_TRUE (EditorTestAccess::status (*editor).getText().contains (juce::String (c.readout) + " BPM"));

        for (const auto column : { TimingColumns::dotted, TimingColumns::triplet })
            expectFiniteText (EditorTestAccess::region (*editor, column).text);
    }

    // The processor holds a raw pointer and outlives the local play head, so the pointer is
    // cleared before that goes out of scope.
    processor.setPlayHead (nullptr);
}

// Finds the box among the slider's direct children. The slider keeps ownership, and a slider
// without a box gives nullptr.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

// Texts typed into the manual tempo's box, and the tempo that must be in force afterwards. Before,
// a NaN reached the slider, whose value and slider notified each other for ever.
struct TypedCase
{
    std::string text;
    double tempo;
};

TEST_F (EditorHarness, ATypedTextGivesAFiniteTempoOrKeepsTheLastOne)
{
    constexpr auto current = 87.3;

    // The exponent 4294967298 is 2^32 + 2: wrapped to 32 bits it would read as 1.2e2 = 120, so
    // expecting 300 catches the wrap. "0x20" must not be taken for 32.
    const TypedCase cases[] = {
        { "98.5", 98.5 },
        { "nan", current },
        { "NaN", current },
        { "-nan", current },
        { "abc", current },
        { "0x20", current },
        { "", current },
        { "1.2e4294967298", 300.0 },
        { std::string (300, '0') + "1.2e2", 120.0 },
        { "10", 20.0 },
    };

    setPlainValue (processor, ParameterIds::useHost, 0.0f);
    editor->refreshDisplay();

    auto& slider = EditorTestAccess::manualSlider (*editor);
    auto* box = textBoxOf (slider);
    ASSERT_NE (box, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text.substr (0, 40) + "\"");
        // Restores the starting tempo for each row; otherwise "nan" would be seen to keep the 98.5
        // typed before it.
        setPlainValue (processor, ParameterIds::manualBpm, static_cast<float> (current));
        pumpMessages (20);

        box->setText (juce::String (c.text), juce::sendNotificationSync);
        pumpMessages (50);

        ASSERT_TRUE (std::isfinite (slider.getValue()));
        // Exact although 87.3 went in as a float of about 87.300003, so the processor must hand
        // back the decimal itself; the slider gets a tolerance instead.
        EXPECT_EQ (processor.getManualBpm(), c.tempo);
        EXPECT_NEAR (slider.getValue(), c.tempo, 1.0e-4);
        // The box is rewritten with the tempo in force: "10" becomes "20.00" and "abc" becomes
        // "87.30".
        EXPECT_EQ (box->getText(), juce::String (c.tempo, 2));

        editor->refreshDisplay();
        EXPECT_EQ (EditorTestAccess::bpmValue (*editor).getText(), juce::String (c.tempo, 2));
    }
}

// A NaN from the host arrives at the slider's attachment as it was sent.
TEST_F (EditorHarness, ANaNFromTheHostLeavesTheSliderOnTheTempo)
{
    setPlainValue (processor, ParameterIds::manualBpm, 98.5f);
    pumpMessages (20);

    auto* manual = processor.apvts.getParameter (ParameterIds::manualBpm);
    // Sends the NaN as a normalised value straight to the parameter, as host automation would.
    manual->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    pumpMessages (100);

    auto& slider = EditorTestAccess::manualSlider (*editor);
    EXPECT_NEAR (slider.getValue(), 98.5, 1.0e-4);
    EXPECT_EQ (processor.getManualBpm(), 98.5);
}
}
