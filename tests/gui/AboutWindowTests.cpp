/*
 * Drives the About window through a real editor in a host window: a right-click on the maker's
 * name opens it, its buttons step through the 365 entries, and its title and description tell
 * which entry is shown. The window must be open before a test asks for its content. Closing has
 * two stages, hiding at once and deletion later from the message loop, and several tests act
 * between the two. The layout tests read button bounds and snapshot pixels instead.
 */
#include "editor/Palette.h"
#include "facts/SpaceFacts.h"
#include "support/EditorTestAccess.h"
#include "support/HostWindow.h"
#include "support/MessageLoop.h"
#include "support/MouseHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Access = EditorTestAccess;

// Indices start at 0 and the shown days at 1, so index 364 gives "DAY 365 OF 365".
juce::String dayLine (int index) { return "DAY " + juce::String (index + 1) + " OF 365"; }

// Looks at direct children only and needs the exact button text; returns null when there is no
// match.
juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

// Member order matters: the host is built from the processor and the editor pointer from the host,
// and destruction runs the other way, so the processor outlives the editor.
struct AboutFixture : ::testing::Test
{
    AboutFixture() { pumpMessages (50); }

    ~AboutFixture() override
    {
        // Closing here, before the members go, lets queued callbacks run while the processor still
        // exists. One test has closed the host already, so this can be a second close.
        host.close();
        pumpMessages (20);
    }

    void rightClickMaker()
    {
        const auto centre = Access::maker (*editor).getBounds().getCentre();
        // The editor itself must receive the click, which shows that the maker's label lets it
        // through.
        ASSERT_EQ (releaseMouseAt (*editor, centre, rightButton), editor);
    }

    // Call this only while the window exists, because the pointer is dereferenced whatever the
    // expectation finds.
    juce::Component& content()
    {
        auto* about = Access::aboutWindow (*editor);
        EXPECT_NE (about, nullptr);
        return *about->getContentComponent();
    }

    void press (const juce::String& buttonText, int times = 1)
    {
        auto* button = findButton (content(), buttonText);
        ASSERT_NE (button, nullptr) << buttonText;

        // Calling onClick directly takes effect before press returns, so no messages need pumping,
        // unlike with triggerClick.
        for (int i = 0; i < times; ++i)
            button->onClick();
    }

    // Expects the window to show today's entry, as it does when newly opened, and steps forward
    // only. With today at index 100 and a target of 5, -95 wraps to 270 presses: 100 + 270 - 365 =
    // 5.
    void goToEntry (int index)
    {
        const auto today = dayOfYearIndex();
        press ("NEXT >", wrapFactIndex (index - today));
        ASSERT_EQ (content().getTitle(), dayLine (index));
    }

    // The first pixel row below the picture band where the entry's panel begins.
    int panelTop()
    {
        auto& c = content();
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
        const auto x = 45; // inside the panel's straight top edge, left of any centred text
        // The picture keeps its 1376 to 768 proportions: at width 820 it is 458 px high and ends
        // at 118 + 458 = 576.
        const auto pictureBottom = 118 + juce::roundToInt (static_cast<float> (c.getWidth()) * 768.0f / 1376.0f);

        // Starting below the gap, label and day line (y = 652 at width 820) keeps their pixels
        // from being taken for the panel. If only background is found, the -1 fails the caller's
        // comparison.
        for (int y = pictureBottom + 18 + 34 + 24; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != Palette::abyss)
                return y;

        return -1;
    }

    OrbivexAudioProcessor processor;
    HostWindow host { processor };
    OrbivexAudioProcessorEditor* editor = &host.get();
};

TEST_F (AboutFixture, RightClickOnTheMakerOpensOneWindowThatKeepsItsEntry)
{
    rightClickMaker();
    auto* about = Access::aboutWindow (*editor);
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getName(), "About Orbivex");
    EXPECT_TRUE (about->isVisible());
    EXPECT_TRUE (about->isOnDesktop());
    EXPECT_EQ (content().getTitle(), dayLine (dayOfYearIndex()));

    // Moving off today's entry first makes a window that was rebuilt or reset by the second
    // right-click show up in the title.
    press ("NEXT >", 3);
    const auto stepped = content().getTitle();

    rightClickMaker();
    EXPECT_EQ (Access::aboutWindow (*editor), about);
    EXPECT_EQ (content().getTitle(), stepped);

    // The window is placed over the editor, within the display.
    const auto bounds = about->getBounds();
    EXPECT_GE (bounds.getWidth(), 600);
    EXPECT_LE (bounds.getWidth(), 820);
    EXPECT_GE (bounds.getHeight(), 700);
    EXPECT_LE (bounds.getHeight(), 900);
    EXPECT_NEAR (bounds.getCentreX(), editor->getScreenBounds().getCentreX(), 1);
}

TEST_F (AboutFixture, SteppingWrapsAroundTheCatalogue)
{
    rightClickMaker();
    goToEntry (364);

    auto* next = findButton (content(), "NEXT >");
    // triggerClick only posts the click, so the title has to be awaited.
    next->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return content().getTitle() == dayLine (0); }, 2000));
    EXPECT_EQ (content().getDescription(), getSpaceFact (0).text);

    auto* previous = findButton (content(), "< PREVIOUS");
    previous->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return content().getTitle() == dayLine (364); }, 2000));
    EXPECT_EQ (content().getTitle(), "DAY 365 OF 365");
}

TEST_F (AboutFixture, ClosingAndReopeningStartsAtToday)
{
    rightClickMaker();
    press ("NEXT >", 10);
    Access::aboutWindow (*editor)->closeButtonPressed();

    // The window is hidden but not yet deleted, so it can still be asked; it goes once messages
    // are pumped.
    EXPECT_FALSE (Access::aboutWindow (*editor)->isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return ! Access::hasAboutWindow (*editor); }, 2000));

    rightClickMaker();
    EXPECT_EQ (content().getTitle(), dayLine (dayOfYearIndex()));
}

TEST_F (AboutFixture, ReopeningBeforeTheQueuedCloseKeepsTheWindow)
{
    rightClickMaker();
    Access::aboutWindow (*editor)->closeButtonPressed();
    // No messages are pumped between close and reopen, so the deletion is still queued when the
    // window is shown again and must then leave it alone.
    rightClickMaker();
    pumpMessages (100);

    ASSERT_TRUE (Access::hasAboutWindow (*editor));
    EXPECT_TRUE (Access::aboutWindow (*editor)->isVisible());
}

TEST_F (AboutFixture, EditorDestroyedWhileTheCloseIsQueued)
{
    rightClickMaker();
    Access::aboutWindow (*editor)->closeButtonPressed();

    host.close();
    // The editor died with the host's window, so the pointer is cleared before anything can use
    // it.
    editor = nullptr;

    pumpMessages (100); // the queued close finds no editor and does nothing
    SUCCEED();
}

TEST_F (AboutFixture, ATheoryGetsItsExtraLineAndALowerPanel)
{
    rightClickMaker();
    content().setSize (820, 900);

    // Entries 5 and 6 are neighbours, a fact and a theory, so a single press switches the kind.
    // The assertions on isTheory catch a reordered catalogue before the pixel checks mislead.
    goToEntry (5);
    ASSERT_FALSE (getSpaceFact (5).isTheory);
    const auto factPanel = panelTop();

    press ("NEXT >");
    ASSERT_TRUE (getSpaceFact (6).isTheory);
    const auto theoryPanel = panelTop();

    // Header 118, picture 458, gap 18, label 34, day 24, then 8 + 8 for a fact or 24 + 8 for a theory, then the 8 px margin.
    EXPECT_EQ (factPanel, 118 + 458 + 18 + 34 + 24 + 8 + 8 + 8);
    // A theory takes 24 + 8 where a fact takes 8 + 8, so its panel starts 16 px lower, at 692
    // instead of 676.
    EXPECT_EQ (theoryPanel, factPanel + 16);
}

TEST_F (AboutFixture, ButtonsFitNormalShortAndNarrowContent)
{
    rightClickMaker();
    auto& c = content();
    auto* previous = findButton (c, "< PREVIOUS");
    auto* next = findButton (c, "NEXT >");

    struct Case
    {
        int w, h;
        juce::Rectangle<int> previous, next;
    };

    // Margins are 24 px at the sides and 14 px at top and bottom. Buttons are 150 by 38 at most,
    // and shrink to a third of the inner width and to the inner height: 300 x 40 leaves 252 x 12,
    // hence 84 x 12. At 48 x 20 nothing is left and the size is zero.
    const Case cases[] = {
        { 820, 900, { 24, 14 + 872 - 38, 150, 38 }, { 24 + 772 - 150, 14 + 872 - 38, 150, 38 } },
        { 600, 100, { 24, 14 + 72 - 38, 150, 38 }, { 24 + 552 - 150, 14 + 72 - 38, 150, 38 } },
        { 300, 40, { 24, 14, 84, 12 }, { 24 + 252 - 84, 14, 84, 12 } },
        { 48, 20, { 24, 14, 0, 0 }, { 24, 14, 0, 0 } },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.w) + " x " + juce::String (k.h));
        c.setSize (k.w, k.h);
        EXPECT_EQ (previous->getBounds(), k.previous);
        EXPECT_EQ (next->getBounds(), k.next);

        // Painting never fails, whatever the size.
        const auto snapshot = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
        EXPECT_EQ (snapshot.getWidth(), juce::jmax (1, k.w));
    }
}

TEST_F (AboutFixture, TheEmbeddedPictureIsShown)
{
    rightClickMaker();
    auto& c = content();
    c.setSize (820, 900);
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);

    // The picture band lies right under the header; with no picture the label would be there.
    int coloured = 0;

    // Samples 48 rows of 90 points, 4320 in all, inside the band from 118 to 576. Needing just
    // over 1000 coloured ones leaves room for dark parts of the picture.
    for (int y = 130; y < 560; y += 9)
        for (int x = 5; x < 815; x += 9)
            coloured += image.getPixelAt (x, y) != Palette::abyss ? 1 : 0;

    EXPECT_GT (coloured, 1000);
}
}
