#include "editor/BackdropCache.h"
#include "editor/EditorBackdrop.h"
#include "editor/EditorLayout.h"
#include "editor/SharedArtwork.h"
#include "support/EditorHarness.h"
#include "support/EditorTestAccess.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstring>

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
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return 0;

    // Row by row: a pixel at a time is slow in the sanitizer builds, and the images are large.
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = static_cast<size_t> (area.getWidth() * pixelsA.pixelStride);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (std::memcmp (pixelsA.getPixelPointer (area.getX(), y), pixelsB.getPixelPointer (area.getX(), y), rowBytes) != 0)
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

// A backdrop full of detail at one pixel's scale, so a part put one pixel off shows. Odd sizes, so
// the image's pixel size is rounded up at most scales.
void paintSpeckles (juce::Graphics& g, int w, int h)
{
    g.fillAll (juce::Colours::black);
    juce::Random random (27);

    for (int i = 0; i < 3000; ++i)
    {
        g.setColour (juce::Colour (static_cast<juce::uint32> (random.nextInt())).withAlpha (1.0f));
        g.fillRect (random.nextFloat() * static_cast<float> (w), random.nextFloat() * static_cast<float> (h), 1.5f, 1.5f);
    }
}

// Through any clip, at any pixel scale and wherever the context's origin was moved to and back (as a
// table row does to paint what is behind it), the cache puts every pixel where one blit of the whole
// image through the same clip puts it.
TEST (BackdropBlits, EveryClipGetsThePixelsOfTheWholeImage)
{
    struct Clip
    {
        const char* name;
        juce::RectangleList<int> areas;
        juce::Point<int> movedOrigin;
    };

    juce::RectangleList<int> bands, farApart;

    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 4; ++column)
            bands.add ({ 110 + column * 120, 50 + row * 36 + 8, 60 + 5 * row, 19 });

    farApart.add ({ 20, 15, 200, 40 });
    farApart.add ({ 300, 390, 250, 24 });

    const Clip clips[] = {
        { "the whole area", juce::RectangleList<int> ({ 0, 0, 601, 431 }), {} },
        { "forty bands", bands, {} },
        { "two labels far apart", farApart, {} },
        { "a row's bands, from the row", bands, { 0, 158 } },
        { "one odd rectangle, from elsewhere", juce::RectangleList<int> ({ 133, 67, 311, 289 }), { 17, 191 } },
    };

    for (const auto scale : { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f })
    {
        for (const auto size : { juce::Point<int> (601, 431), juce::Point<int> (520, 310) })
        {
            BackdropCache cache;
            const BackdropKey key { size, {} };
            const auto pixels = (size.toFloat() * scale).toInt() + juce::Point<int> (1, 1);

            for (const auto& clip : clips)
            {
                SCOPED_TRACE (juce::String (clip.name) + " at " + juce::String (scale) + " on " + size.toString());

                juce::Image drawn (juce::Image::ARGB, pixels.x, pixels.y, true);
                {
                    juce::Graphics g (drawn);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.reduceClipRegion (clip.areas);
                    g.setOrigin (clip.movedOrigin);
                    g.setOrigin (-clip.movedOrigin);
                    cache.draw (g, key, [size] (juce::Graphics& backdrop) { paintSpeckles (backdrop, size.x, size.y); });
                }

                const auto& image = cache.getImage();
                ASSERT_TRUE (image.isValid());

                juce::Image expected (juce::Image::ARGB, pixels.x, pixels.y, true);
                {
                    juce::Graphics g (expected);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.reduceClipRegion (clip.areas);
                    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                    g.drawImageTransformed (image, juce::AffineTransform::scale (static_cast<float> (size.x) / static_cast<float> (image.getWidth()), static_cast<float> (size.y) / static_cast<float> (image.getHeight())));
                }

                EXPECT_EQ (firstDifference (drawn, expected, drawn.getBounds()), -1);
            }
        }
    }
}
}
