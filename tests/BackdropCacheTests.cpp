#include "editor/EditorBackdrop.h"
#include "editor/EditorLayout.h"
#include "editor/SharedArtwork.h"
#include "support/EditorHarness.h"
#include "support/EditorTestAccess.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
struct BackdropFixture : EditorHarness
{
    juce::Image snapshot (float scale = 1.0f) const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale); }

    static std::unique_ptr<OrbivexAudioProcessorEditor> openEditor (OrbivexAudioProcessor& owner, int w, int h)
    {
        auto opened = std::make_unique<OrbivexAudioProcessorEditor> (owner);
        opened->setSize (w, h);
        return opened;
    }
};

// The index of the first differing pixel, or -1.
int firstDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    if (a.getBounds() != b.getBounds())
        return 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return y * a.getWidth() + x;

    return -1;
}

TEST_F (BackdropFixture, AResizedEditorPaintsAsAFreshOneOfThatSize)
{
    struct Size
    {
        int w, h;
    };

    editor->setSize (1180, 860);
    snapshot();

    // Each size in turn, then back to the first: a stale backdrop would show the previous size's panels.
    for (const auto size : { Size { 1040, 620 }, Size { 1600, 1250 }, Size { 1300, 760 }, Size { 1180, 860 } })
    {
        SCOPED_TRACE (juce::String (size.w) + " x " + juce::String (size.h));
        editor->setSize (size.w, size.h);
        const auto resized = snapshot();

        OrbivexAudioProcessor otherProcessor;
        const auto fresh = openEditor (otherProcessor, size.w, size.h);
        const auto expected = fresh->createComponentSnapshot (fresh->getLocalBounds(), true, 1.0f);
        otherProcessor.editorBeingDeleted (fresh.get());

        EXPECT_EQ (firstDifference (resized, expected, resized.getBounds()), -1);
    }
}

TEST_F (BackdropFixture, ARepaintAfterTheFirstShowsTheSamePixels)
{
    editor->setSize (1180, 860);
    const auto first = snapshot();
    const auto second = snapshot();
    EXPECT_EQ (firstDifference (first, second, first.getBounds()), -1);
}

// The decoded banner goes once the backdrop holds it, and an editor that is not showing lets its
// backdrop go too; what is drawn after that decodes the banner again and shows the same picture.
TEST_F (BackdropFixture, TheBannerAndTheBackdropAreLetGoAndMadeAgainWhenNeeded)
{
    auto& artwork = *SharedArtwork::getInstance();
    editor->setSize (1180, 860);
    const auto first = snapshot();
    EXPECT_TRUE (artwork.holdsBanner()) << "held for a moment, for the next steps of a resize";
    EXPECT_TRUE (EditorTestAccess::backdrop (*editor).isValid());

    // The editor's timer sees it is not on the screen.
    pumpMessages (SharedArtwork::bannerHoldMs + 300);
    EXPECT_FALSE (artwork.holdsBanner());
    EXPECT_FALSE (EditorTestAccess::backdrop (*editor).isValid());

    const auto decodes = artwork.getNumBannerDecodes();
    EXPECT_EQ (firstDifference (first, snapshot(), first.getBounds()), -1) << "the picture decoded again draws as the first did";
    EXPECT_EQ (artwork.getNumBannerDecodes(), decodes + 1);

    // A resize right after a backdrop was drawn finds the banner still held.
    editor->setSize (1300, 760);
    snapshot();
    EXPECT_EQ (artwork.getNumBannerDecodes(), decodes + 1);

    artwork.releaseBanner();
    editor->setSize (1180, 860);
    EXPECT_EQ (firstDifference (first, snapshot(), first.getBounds()), -1);
    EXPECT_EQ (artwork.getNumBannerDecodes(), decodes + 2);
}

// Editors opened while the banner is held share its decode.
TEST_F (BackdropFixture, EditorsOpenedTogetherShareOneBannerDecode)
{
    auto& artwork = *SharedArtwork::getInstance();
    editor->setSize (1180, 860);
    snapshot();
    const auto decodes = artwork.getNumBannerDecodes();
    EXPECT_GE (decodes, 1);

    // Another instance's editor, then one reopened after every editor closed and the framework's cache
    // let go of its images.
    OrbivexAudioProcessor secondProcessor;
    auto second = openEditor (secondProcessor, 1040, 620);
    second->createComponentSnapshot (second->getLocalBounds(), true, 1.0f);
    secondProcessor.editorBeingDeleted (second.get());
    second.reset();

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    juce::ImageCache::releaseUnusedImages();

    editor = openEditor (processor, 1180, 860);
    snapshot();

    EXPECT_EQ (artwork.getNumBannerDecodes(), decodes);
    EXPECT_TRUE (artwork.holdsBanner());
}

TEST_F (BackdropFixture, TheLastEditorClosedReleasesTheSharedBackdrop)
{
    editor->setSize (1180, 860);
    snapshot();

    auto& artwork = *SharedArtwork::getInstance();
    const auto& areas = EditorTestAccess::areas (*editor);
    const BackdropKey key { { 1180, 860 }, areas };
    EXPECT_TRUE (artwork.findBackdrop (key, { 1180, 860 }).isValid()) << "a second editor of this size would draw it again";

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_FALSE (artwork.findBackdrop (key, { 1180, 860 }).isValid());
}
}
