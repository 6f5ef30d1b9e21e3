#include "editor/BackdropCache.h"
#include "editor/EditorBackdrop.h"
#include "editor/EditorLayout.h"
#include "editor/JuceCompat.h"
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
    EXPECT_TRUE (EditorTestAccess::backdrop (*editor).isHeld());

    // The editor's timer sees it is not on the screen.
    pumpMessages (SharedArtwork::bannerHoldMs + 300);
    EXPECT_FALSE (artwork.holdsBanner());
    EXPECT_FALSE (EditorTestAccess::backdrop (*editor).isHeld());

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
    const auto key = EditorTestAccess::backdropKey (*editor);
    EXPECT_TRUE (artwork.findBackdrop (key, { 1180, 860 }).isValid()) << "a second editor of this size would draw it again";

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_FALSE (artwork.findBackdrop (key, { 1180, 860 }).isValid());
}

// The rows of both tables fill themselves opaquely, so the backdrop is not kept under them: at every
// size, scale and in both views, a repaint from the kept parts shows what the whole backdrop drew,
// and so does another editor taking them.
TEST_F (BackdropFixture, TheKeptBackdropLeavesOutOnlyWhatTheRowsCover)
{
    struct Case
    {
        int w, h;
        float scale;
        bool chart;
    };

    const Case cases[] = {
        { 1180, 860, 1.0f, false },
        { 1180, 860, 1.0f, true },
        { 1040, 620, 1.0f, false },
        { 1040, 620, 1.25f, true },
        { 1300, 760, 1.5f, false },
        { 1600, 1250, 1.75f, true },
        { 1181, 861, 2.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " at " + juce::String (c.scale) + (c.chart ? ", chart" : ", timing"));
        editor->setSize (c.w, c.h);

        if (c.chart != (EditorTestAccess::view (*editor) == EditorView::noteChart))
            editor->toggleView();

        const auto key = EditorTestAccess::backdropKey (*editor);
        ASSERT_FALSE (key.covered.isEmpty());
        EXPECT_TRUE (EditorTestAccess::areas (*editor).tablePanelArea.contains (key.covered));

        const auto drawn = snapshot (c.scale);
        const auto& kept = EditorTestAccess::backdrop (*editor).getPixels();
        ASSERT_TRUE (kept.isValid());

        // Only at whole physical pixels a point is the covered area left out.
        if (kept.size.x % c.w == 0 && kept.size.y % c.h == 0)
        {
            const auto wholeBytes = static_cast<size_t> (kept.size.x) * static_cast<size_t> (kept.size.y) * 3;
            const auto coveredBytes = static_cast<size_t> (static_cast<float> (key.covered.getWidth() - 2) * c.scale - 2.0f) * static_cast<size_t> (static_cast<float> (key.covered.getHeight() - 2) * c.scale - 2.0f) * 3;
            EXPECT_LE (kept.getNumBytes(), wholeBytes - coveredBytes);
        }
        else
        {
            EXPECT_EQ (kept.parts.size(), 1u) << "kept whole";
        }

        EXPECT_EQ (firstDifference (drawn, snapshot (c.scale), drawn.getBounds()), -1) << "repainted from the kept parts";

        OrbivexAudioProcessor otherProcessor;
        auto other = openEditor (otherProcessor, c.w, c.h);

        if (c.chart)
            other->toggleView();

        EXPECT_EQ (firstDifference (drawn, other->createComponentSnapshot (other->getLocalBounds(), true, c.scale), drawn.getBounds()), -1) << "another editor taking the parts";
        otherProcessor.editorBeingDeleted (other.get());
    }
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
            const BackdropKey key { size, {}, {} };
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

                // Nothing is covered: the cache keeps the whole image.
                ASSERT_EQ (cache.getPixels().parts.size(), 1u);
                const auto& image = cache.getPixels().parts.front().image;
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

// With part of it covered, the cache keeps the rest in parts, and every pixel outside the covered
// area (less its edge pixels) lands where one blit of the whole image puts it.
TEST (BackdropBlits, AKeptBackdropBlitsAsTheWholeOutsideWhatIsCovered)
{
    const juce::Point<int> size (601, 431);
    const juce::Rectangle<int> covered (31, 97, 541, 307);

    for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f, 2.5f })
    {
        SCOPED_TRACE (juce::String (scale));
        const auto pixels = (size.toFloat() * scale).toInt() + juce::Point<int> (1, 1);
        const auto paint = [size] (juce::Graphics& backdrop) { paintSpeckles (backdrop, size.x, size.y); };

        BackdropCache cache;
        juce::Image whole;
        {
            juce::Image first (juce::Image::ARGB, pixels.x, pixels.y, true);
            juce::Graphics g (first);
            g.addTransform (juce::AffineTransform::scale (scale));
            ASSERT_TRUE (cache.draw (g, { size, {}, covered }, paint));
            whole = cache.getPixels().parts.front().image.createCopy();
            cache.complete (g, {}, [] (juce::Graphics&) {});
        }

        // Parted only at a whole number of physical pixels a point; kept whole otherwise.
        const auto& kept = cache.getPixels();

        if (exactlyEqual (scale, std::round (scale)))
        {
            ASSERT_EQ (kept.parts.size(), 4u);
            EXPECT_LT (kept.getNumBytes(), static_cast<size_t> (whole.getWidth() * whole.getHeight() * 3) / 2);
        }
        else
        {
            ASSERT_EQ (kept.parts.size(), 1u);
        }

        juce::Image drawn (juce::Image::ARGB, pixels.x, pixels.y, true), expected (juce::Image::ARGB, pixels.x, pixels.y, true);
        {
            juce::Graphics g (drawn);
            g.addTransform (juce::AffineTransform::scale (scale));
            EXPECT_FALSE (cache.draw (g, { size, {}, covered }, paint)) << "drawn from the kept parts";
        }
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (whole, juce::AffineTransform::scale (static_cast<float> (size.x) / static_cast<float> (whole.getWidth()), static_cast<float> (size.y) / static_cast<float> (whole.getHeight())));
        }

        const auto hole = covered.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
        const auto bounds = drawn.getBounds();

        for (const auto& around : { bounds.withBottom (hole.getY()), bounds.withTop (hole.getBottom()), hole.withX (0).withWidth (hole.getX()), hole.withLeft (hole.getRight()).withRight (bounds.getRight()) })
            EXPECT_EQ (firstDifference (drawn, expected, around), -1) << around.toString();
    }
}
}
