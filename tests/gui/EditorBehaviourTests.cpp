/*
 * Exercises the open editor as a user and a host would: clicks, hovering, typed values and
 * parameter changes go in, and label texts, visibility, bounds and the clipboard are read back.
 * Controls follow a parameter at once, while the readouts are refreshed by a tick, which the tests
 * call by hand. Clicks sent with triggerClick arrive through the message loop and must be awaited.
 * Header notes are tested by calling a region's onHover and onExit directly and checking the one
 * bubble they share.
 */
#include "core/NoteChart.h"
#include "core/TimingCalculator.h"
#include "editor/Palette.h"
#include "support/EditorTestAccess.h"
#include "support/HostWindow.h"
#include "support/MessageLoop.h"
#include "support/MouseHelpers.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

namespace
{
using Access = EditorTestAccess;

// Each test gets a fresh processor, host window and editor. The declaration order builds them in
// that sequence and destroys the editor's window before the processor.
struct ShownEditor : ::testing::Test
{
    ShownEditor() { pumpMessages (50); }

    static juce::String clipboard() { return juce::SystemClipboard::getTextFromClipboard(); }

    OrbivexAudioProcessor processor;
    HostWindow host { processor };
    OrbivexAudioProcessorEditor* editor = &host.get();
};

TEST_F (ShownEditor, OpensWithTheHostTempoSelectedButNoHostTempo)
{
    EXPECT_EQ (Access::bpmValue (*editor).getText(), "120.00");
    EXPECT_EQ (Access::timeSourceValue (*editor).getText(), "HOST BPM");
    EXPECT_EQ (Access::timeSourceValue (*editor).findColour (juce::Label::textColourId), Palette::mint);
    EXPECT_FALSE (Access::manualSlider (*editor).isEnabled());
    // A component keeps its alpha in 8 bits, so 0.42 comes back as 107 / 255 = 0.4196. The
    // tolerance covers that rounding, at most about 0.002.
    EXPECT_NEAR (Access::manualSlider (*editor).getAlpha(), 0.42f, 0.003f);
    EXPECT_NEAR (Access::manualBpmTitle (*editor).getAlpha(), 0.58f, 0.003f);
    EXPECT_TRUE (Access::manualBpmTitle (*editor).isEnabled());
    EXPECT_TRUE (Access::useHostToggle (*editor).getToggleState());
    EXPECT_EQ (Access::status (*editor).getText(), "Straight  |  dotted  |  triplet values from 120.00 BPM   |   click banner/logo for Note Chart");
    // Regions 3 and 4 follow the tempo by factors of 2/3 and 3/2: 120 gives 80 and 180. Regions 2
    // and 5 hold fixed sentences.
    EXPECT_EQ (Access::region (*editor, 3).text, "Equivalent BPM: 80.00 BPM");
    EXPECT_EQ (Access::region (*editor, 4).text, "Equivalent BPM: 180.00 BPM");
    EXPECT_EQ (Access::region (*editor, 2).text, "Are YOU normal?");
    EXPECT_EQ (Access::region (*editor, 5).text, "A standard day contains 86,400 seconds.");
    EXPECT_EQ (Access::copyButton (*editor).getButtonText(), "COPY TABLE");
    EXPECT_EQ (Access::view (*editor), EditorView::timing);
}

TEST_F (ShownEditor, UntickingUseHostSwitchesToTheManualTempoWithinOneTick)
{
    auto& toggle = Access::useHostToggle (*editor);
    toggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! processor.isUsingHostBpm(); }, 1000));

    // The processor has already switched, but the labels and the slider's state are only sure to
    // follow after a tick.
    Access::tick (*editor);
    EXPECT_EQ (Access::timeSourceValue (*editor).getText(), "MANUAL BPM");
    EXPECT_EQ (Access::timeSourceValue (*editor).findColour (juce::Label::textColourId), Palette::amber);
    EXPECT_TRUE (Access::manualSlider (*editor).isEnabled());
    EXPECT_FLOAT_EQ (Access::manualSlider (*editor).getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (Access::manualBpmTitle (*editor).getAlpha(), 1.0f);

    toggle.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return processor.isUsingHostBpm(); }, 1000));
    Access::tick (*editor);
    EXPECT_EQ (Access::timeSourceValue (*editor).getText(), "HOST BPM");
}

TEST_F (ShownEditor, HostAutomationReachesTheControlsAndTheReadouts)
{
    setPlainValue (processor, ParameterIds::useHost, 0.0f);
    setPlainValue (processor, ParameterIds::manualBpm, 98.5f);
    // Checked before any tick: the toggle and slider must follow the parameters by themselves,
    // while the readouts below are checked after one. At 98.5 the two notes are 65.67 and 147.75.
    EXPECT_FALSE (Access::useHostToggle (*editor).getToggleState());
    EXPECT_DOUBLE_EQ (Access::manualSlider (*editor).getValue(), 98.5);

    Access::tick (*editor);
    EXPECT_EQ (Access::bpmValue (*editor).getText(), "98.50");
    EXPECT_EQ (Access::region (*editor, 3).text, "Equivalent BPM: 65.67 BPM");
    EXPECT_EQ (Access::region (*editor, 4).text, "Equivalent BPM: 147.75 BPM");
    EXPECT_EQ (Access::status (*editor).getText(), "Straight  |  dotted  |  triplet values from 98.50 BPM   |   click banner/logo for Note Chart");

    setPlainValue (processor, ParameterIds::manualBpm, 90.0f);
    Access::tick (*editor);
    EXPECT_EQ (Access::region (*editor, 3).text, "Equivalent BPM: 60.00 BPM");
    EXPECT_EQ (Access::region (*editor, 4).text, "Equivalent BPM: 135.00 BPM");
}

TEST_F (ShownEditor, TypingIntoTheSliderSetsTheManualTempo)
{
    setPlainValue (processor, ParameterIds::useHost, 0.0f);
    Access::tick (*editor);

    auto& slider = Access::manualSlider (*editor);
    // The text goes through the slider's own conversion, and the synchronous notification reaches
    // the listeners before setValue returns, so no pumping is needed.
    slider.setValue (slider.getValueFromText ("133.33"), juce::sendNotificationSync);
    Access::tick (*editor);

    // The parameter is held as a float, so 133.33 comes back only approximately; neighbouring
    // floats there are about 0.000015 apart.
    EXPECT_NEAR (processor.getManualBpm(), 133.33, 1.0e-4);
    EXPECT_EQ (Access::bpmValue (*editor).getText(), "133.33");
}

TEST_F (ShownEditor, BannerAndBrandClicksSwitchTheViewAndClearSelections)
{
    const auto areas = Access::areas (*editor);
    auto& timing = Access::timingTable (*editor);
    auto& chart = Access::noteChartTable (*editor);

    // A selected row and a visible bubble are set up first, so that the click has something to
    // clear.
    timing.selectRow (3);
    Access::region (*editor, 2).onHover (Access::region (*editor, 2));
    ASSERT_TRUE (Access::bubble (*editor).isVisible());

    EXPECT_EQ (releaseMouseAt (*editor, areas.bannerArea.getCentre(), leftButton), editor);
    EXPECT_EQ (Access::view (*editor), EditorView::noteChart);
    EXPECT_FALSE (Access::bubble (*editor).isVisible());
    EXPECT_FALSE (timing.isVisible());
    EXPECT_TRUE (chart.isVisible());
    EXPECT_TRUE (chart.isEnabled());
    EXPECT_EQ (timing.getNumSelectedRows(), 0);
    EXPECT_EQ (Access::status (*editor).getText(), "Note Frequency Chart   |   A4 = 440 Hz   |   click banner/logo to return");

    for (int id = 2; id <= 5; ++id)
        EXPECT_FALSE (Access::region (*editor, id).isVisible());

    // Hovering in the chart view shows nothing, and a resize keeps the regions hidden.
    Access::region (*editor, 5).onHover (Access::region (*editor, 5));
    EXPECT_FALSE (Access::bubble (*editor).isVisible());
    // A resize lays the regions out again, which must not bring them back while the chart is
    // shown.
    editor->setSize (1300, 900);
    EXPECT_FALSE (Access::region (*editor, 2).isVisible());

    // Gives the return trip a chart selection to clear, as row 3 did for the timing table.
    chart.selectRow (5);

    // The logo and brand labels let the click through to the editor.
    const auto logoCentre = Access::logo (*editor).getBounds().getCentre();
    EXPECT_EQ (releaseMouseAt (*editor, logoCentre, leftButton), editor);
    EXPECT_EQ (Access::view (*editor), EditorView::timing);
    EXPECT_EQ (chart.getNumSelectedRows(), 0);
    EXPECT_TRUE (timing.isVisible());
    EXPECT_TRUE (Access::region (*editor, 2).isVisible());
}

TEST_F (ShownEditor, OtherClicksLeaveTheViewAlone)
{
    const auto areas = Access::areas (*editor);

    // A right-click on the banner, and a left-click on the maker's name.
    releaseMouseAt (*editor, areas.bannerArea.getCentre(), rightButton);
    releaseMouseAt (*editor, Access::maker (*editor).getBounds().getCentre(), leftButton);
    EXPECT_EQ (Access::view (*editor), EditorView::timing);

    // Tables, toggle, slider and copy button take their clicks themselves.
    const juce::Component* children[] = { &Access::timingTable (*editor), &Access::useHostToggle (*editor), &Access::manualSlider (*editor), &Access::copyButton (*editor) };

    for (const auto* child : children)
    {
        const auto centre = child->getBounds().getCentre();
        auto* taker = releaseMouseAt (*editor, centre, leftButton);
        // The click may land on a component nested inside the child, such as a table's row area,
        // so a descendant counts as well. What matters is that the editor does not get it.
        EXPECT_NE (taker, editor) << child->getName();
        EXPECT_TRUE (taker == child || child->isParentOf (taker));
    }

    EXPECT_EQ (Access::view (*editor), EditorView::timing);
}

TEST_F (ShownEditor, CopyPutsTheShownTableOnTheClipboard)
{
    auto& copy = Access::copyButton (*editor);

    // Known text on the clipboard shows when the posted click has really copied, whatever an
    // earlier test left there.
    juce::SystemClipboard::copyTextToClipboard ("sentinel");
    copy.triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return clipboard() != "sentinel"; }, 2000));
    EXPECT_EQ (clipboard(), timingTableText (120.0));
    EXPECT_EQ (copy.getButtonText(), "COPIED");

    // The copy uses the tempo at the moment of the click.
    setPlainValue (processor, ParameterIds::useHost, 0.0f);
    setPlainValue (processor, ParameterIds::manualBpm, 120.0005f);
    // No tick runs between the parameter change and this call, so a copy made from the tempo last
    // displayed would be out of date. The expected text is built from the processor's own value.
    editor->copyTableToClipboard();
    EXPECT_EQ (clipboard(), timingTableText (processor.getEffectiveBpm()));

    editor->toggleView();
    editor->copyTableToClipboard();
    EXPECT_EQ (clipboard(), noteChartText());
}

// "COPIED" stays through 17 ticks and is replaced on the 18th. No messages are pumped here, so the
// editor's real timer cannot add ticks to the count.
TEST_F (ShownEditor, CopiedShowsForEighteenTicks)
{
    auto& copy = Access::copyButton (*editor);
    editor->copyTableToClipboard();

    for (int tick = 1; tick <= 17; ++tick)
    {
        Access::tick (*editor);
        ASSERT_EQ (copy.getButtonText(), "COPIED") << "tick " << tick;
    }

    // A second copy restarts the count.
    editor->copyTableToClipboard();

    // Were the count not restarted, the first of these would be the 18th tick since the first copy
    // and would already restore the text.
    for (int tick = 1; tick <= 17; ++tick)
        Access::tick (*editor);

    EXPECT_EQ (copy.getButtonText(), "COPIED");
    Access::tick (*editor);
    EXPECT_EQ (copy.getButtonText(), "COPY TABLE");
    Access::tick (*editor);
    EXPECT_EQ (copy.getButtonText(), "COPY TABLE");
}

TEST_F (ShownEditor, HeaderNoteBubblesAreSizedAndPlaced)
{
    // A fixed size is needed because the expected positions below use the width of 1180.
    editor->setSize (1180, 860);
    auto& bubble = Access::bubble (*editor);

    struct Case
    {
        int columnId;
        juce::String text;
        int expectedWidth;
    };

    // The width is 7 px a character plus 34, held between 170 and 340. The 15 characters of the
    // first text give 139, raised to 170; 39 give 307; 44 give 342, cut to 340.
    const Case cases[] = {
        { 2, "Are YOU normal?", 170 },
        { 5, "A standard day contains 86,400 seconds.", 307 },
        { 3, "Equivalent BPM: 80.00 BPM", 7 * 25 + 34 },
        { 4, juce::String::repeatedString ("x", 44), 340 },
        { 4, juce::String::repeatedString ("x", 60), 340 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto& region = Access::region (*editor, c.columnId);
        // Replacing the region's text lets one column try several lengths; the bubble must show
        // the text the region holds when hovered.
        region.text = c.text;
        region.onHover (region);

        ASSERT_TRUE (bubble.isVisible());
        EXPECT_EQ (bubble.getText(), c.text);
        EXPECT_EQ (bubble.getWidth(), c.expectedWidth);
        EXPECT_EQ (bubble.getHeight(), 30);
        // Centred on the cell unless that would pass the editor's right margin.
        EXPECT_EQ (bubble.getX(), juce::jmin (region.getX() + region.getWidth() / 2 - c.expectedWidth / 2, 1180 - 8 - c.expectedWidth));
        // The bubble hangs 3 px below the cell; with its height of 30 it needs 33 px of room
        // there.
        EXPECT_EQ (bubble.getY(), region.getBottom() + 3);

        region.onExit();
        EXPECT_FALSE (bubble.isVisible());
    }

    // Both start as true, so the check passes only if the bubble really reports that it lets
    // clicks through.
    bool bubbleTakesClicks = true, childrenTakeClicks = true;
    bubble.getInterceptsMouseClicks (bubbleTakesClicks, childrenTakeClicks);
    EXPECT_FALSE (bubbleTakesClicks);
}

TEST_F (ShownEditor, HeaderNoteBubblesStayInsideTheEditor)
{
    editor->setSize (1180, 860);
    auto& bubble = Access::bubble (*editor);
    auto& region = Access::region (*editor, 2);
    region.text = "Are YOU normal?";

    // The cell's centre is at x = 20, so a bubble 170 wide would start at -65; it is held at 8.
    region.setBounds (0, 400, 40, 38);
    region.onHover (region);
    EXPECT_EQ (bubble.getX(), 8);

    // Centred on 1170 the bubble would end at 1255, so it is pushed back to the right margin at
    // 1172.
    region.setBounds (1160, 400, 20, 38);
    region.onHover (region);
    EXPECT_EQ (bubble.getRight(), 1180 - 8);

    // Too little room below the cell, above the table panel's bottom: the bubble goes above.
    const auto tableBottom = Access::areas (*editor).tablePanelArea.getBottom();
    // The cell ends 36 px above the panel's bottom, so a bubble below it would end 3 px above, one
    // pixel inside the 4 px margin. It flips to 33 px above the cell, its height plus the gap.
    region.setBounds (500, tableBottom - 4 - 33 - 38 + 1, 100, 38);
    region.onHover (region);
    EXPECT_EQ (bubble.getY(), region.getY() - 33);

    // One pixel higher the bubble ends exactly at the margin, which still counts as fitting.
    region.setBounds (500, tableBottom - 4 - 33 - 38, 100, 38);
    region.onHover (region);
    EXPECT_EQ (bubble.getY(), region.getBottom() + 3);

    // Near the top edge the bubble is held 8 px inside.
    region.setBounds (500, 2, 100, 850);
    // The cell ends at 852, leaving no room below, and going above would put the bubble at 2 - 33
    // = -31.
    region.onHover (region);
    EXPECT_EQ (bubble.getY(), 8);
}

TEST_F (ShownEditor, AnEmptyNoteShowsNoBubble)
{
    auto& region = Access::region (*editor, 2);
    // No tick follows, so the cleared text is still in place when the region is hovered.
    region.text.clear();
    region.onHover (region);
    EXPECT_FALSE (Access::bubble (*editor).isVisible());
}
}
