#include "editor/EditorBackdrop.h"
#include "editor/Palette.h"
#include "editor/SharedArtwork.h"
#include "support/EditorHarness.h"
#include "support/EditorTestAccess.h"
#include "support/PixelProbe.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

namespace
{

// How many pixels of two images of the same size differ.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return differing;
}

struct PaintFixture : EditorHarness
{
    // The editor's own background only, without the children drawn over it (a backdrop drawn anew
    // gets its banner after them).
    juce::Image paintBackground()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paint (g);
        editor->paintOverChildren (g);
        return image;
    }

    // The sky and the banner as the editor's backdrop draws them, with this picture in the banner (a
    // null one where the picture does not decode).
    juce::Image paintBanner (const juce::Image& picture) const
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        EditorBackdrop::drawBackground (g, editor->getWidth(), editor->getHeight());
        EditorBackdrop::drawBanner (g, EditorTestAccess::areas (*editor).bannerArea, picture);
        return image;
    }
};

juce::Point<int> starPosition (int i, int w, int h) { return { (149 * i + 37) % w, (83 * i + 19) % h }; }

TEST_F (PaintFixture, StarsSitAtTheirFixedPositionsInTheirColours)
{
    struct Size
    {
        int w, h;
    };

    for (const auto size : { Size { 1180, 860 }, Size { 1040, 620 } })
    {
        SCOPED_TRACE (juce::String (size.w) + " x " + juce::String (size.h));
        editor->setSize (size.w, size.h);
        EditorTestAccess::clearAreas (*editor); // nothing covers the sky
        const auto image = paintBackground();

        for (int i = 0; i < 46; ++i)
        {
            SCOPED_TRACE (i);
            const auto p = starPosition (i, size.w, size.h);
            const auto star = image.getPixelAt (p.x, p.y);
            const auto sky = image.getPixelAt (p.x + 4 < size.w ? p.x + 4 : p.x - 4, p.y);

            const auto dr = star.getRed() - sky.getRed();
            const auto dg = star.getGreen() - sky.getGreen();
            const auto db = star.getBlue() - sky.getBlue();

            EXPECT_GT (db, 0) << "no star drawn";

            // Violet raises red more than green; cyan the other way round.
            if (i % 7 == 0)
                EXPECT_GT (dr, dg);
            else
                EXPECT_GT (dg, dr);
        }
    }

    EXPECT_EQ (starPosition (0, 1180, 860), juce::Point<int> (37, 19));
    EXPECT_EQ (starPosition (1, 1180, 860), juce::Point<int> (186, 102));
    EXPECT_EQ (starPosition (7, 1180, 860), juce::Point<int> (1080, 600));
    EXPECT_EQ (starPosition (7, 1040, 620), juce::Point<int> (40, 600));
}

TEST_F (PaintFixture, FramePanelsAndFooterLineHaveTheirColours)
{
    editor->setSize (1180, 860);
    const auto image = paintBackground();
    const auto a = EditorTestAccess::areas (*editor);

    // Frame: a 1 px line along y = 4.5, i.e. the whole of pixel row 4, over the sky.
    const auto skyNearFrame = image.getPixelAt (600, 10);
    EXPECT_TRUE (pixelIs (image, 600, 4, skyNearFrame.overlaidWith (Palette::cyan.withAlpha (static_cast<juce::uint8> (43))), 2));

    // Table panel: translucent navy over the sky; its outline sits on its first pixel row.
    const auto tableCentre = a.tablePanelArea.getCentre();
    const auto skyAtTable = image.getPixelAt (tableCentre.x, a.tablePanelArea.getY() - 6);
    EXPECT_TRUE (pixelIs (image, tableCentre.x, tableCentre.y, skyAtTable.overlaidWith (Palette::navy.withAlpha (static_cast<juce::uint8> (209))), 3));

    // Panels: deepTeal at the top-left corner turning to navy at the bottom-right.
    const auto brand = a.brandPanelArea;
    EXPECT_TRUE (pixelIs (image, brand.getX() + 12, brand.getY() + 12, Palette::deepTeal, 3));
    EXPECT_TRUE (pixelIs (image, brand.getRight() - 12, brand.getBottom() - 12, Palette::navy, 3));

    // Footer line along the footer's top edge.
    const auto footerLine = image.getPixelAt (a.footerArea.getCentreX(), a.footerArea.getY());
    const auto below = image.getPixelAt (a.footerArea.getCentreX(), a.footerArea.getY() + 6);
    EXPECT_GT (footerLine.getGreen(), below.getGreen());
    EXPECT_GT (footerLine.getBlue(), below.getBlue());
}

TEST_F (PaintFixture, BannerKeepsItsBackingShadingAndOutlinesWithoutThePicture)
{
    editor->setSize (1180, 860);
    const auto withPicture = paintBanner (SharedArtwork::getInstance()->getBanner());
    const auto banner = EditorTestAccess::areas (*editor).bannerArea;
    const auto without = paintBanner ({});

    // The backing shows in the upper half, where no shading falls.
    EXPECT_TRUE (pixelIs (without, banner.getCentreX(), banner.getY() + 30, juce::Colour (0xFF031018), 1));

    // The lower half darkens towards the bottom edge.
    const auto upperShade = without.getPixelAt (banner.getCentreX(), banner.getY() + 100);
    const auto lowerShade = without.getPixelAt (banner.getCentreX(), banner.getBottom() - 6);
    EXPECT_LT (lowerShade.getBlue(), upperShade.getBlue());

    // Everything outside the banner is the same with or without the picture.
    for (const auto& p : { juce::Point<int> { 10, 300 }, juce::Point<int> { 600, 500 }, juce::Point<int> { 900, 830 }, juce::Point<int> { 40, 250 } })
        EXPECT_EQ (withPicture.getPixelAt (p.x, p.y), without.getPixelAt (p.x, p.y)) << p.toString();

    // The outer outline is drawn either way.
    EXPECT_EQ (withPicture.getPixelAt (banner.getCentreX(), banner.getY()), without.getPixelAt (banner.getCentreX(), banner.getY()));
}

TEST_F (PaintFixture, BannerShowsTheEmbeddedPicture)
{
    editor->setSize (1180, 860);
    const auto& picture = SharedArtwork::getInstance()->getBanner();
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 2048);
    EXPECT_EQ (picture.getHeight(), 430);

    // What the editor itself paints shows the picture, as the backdrop drawn with it does.
    const auto painted = paintBackground();
    const auto withPicture = paintBanner (picture);
    const auto without = paintBanner ({});
    const auto banner = EditorTestAccess::areas (*editor).bannerArea.reduced (8);

    int differing = 0;

    for (int y = banner.getY(); y < banner.getBottom(); y += 7)
        for (int x = banner.getX(); x < banner.getRight(); x += 7)
            differing += withPicture.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 100);

    for (int y = banner.getY(); y < banner.getBottom(); y += 7)
        for (int x = banner.getX(); x < banner.getRight(); x += 7)
            ASSERT_EQ (painted.getPixelAt (x, y), withPicture.getPixelAt (x, y)) << x << ", " << y;
}

// A new tempo repaints where the value texts were and now are, and the labels whose text changed
// repaint themselves: painting just that over the old frame must give the new frame.
TEST_F (PaintFixture, ATempoChangeRepaintsEverythingItChanges)
{
    struct Size
    {
        int w, h;
    };

    TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    juce::MidiBuffer midi;

    const auto paintAll = [this] {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    };

    const auto labels = [this] {
        std::vector<std::pair<juce::Label*, juce::String>> texts;

        for (auto* child : editor->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                texts.emplace_back (label, label->getText());

        return texts;
    };

    // The smallest size scrolls the table; the largest tempos squeeze or cut their texts short.
    for (const auto size : { Size { 1180, 860 }, Size { 1040, 620 }, Size { 1600, 1250 } })
    {
        editor->setSize (size.w, size.h);
        auto frame = paintAll();

        for (const auto bpm : { 137.53, 20.0, 300.0, 1.0, 99999.99, 1.0e12, 64.0, 64.004 })
        {
            SCOPED_TRACE (juce::String (size.w) + " x " + juce::String (size.h) + " at " + juce::String (bpm));
            playHead.setBpm (bpm);
            processor.processBlock (buffer, midi);

            const auto labelsBefore = labels();
            const auto before = EditorTestAccess::valueTexts (*editor);
            editor->refreshDisplay();
            auto repainted = EditorTestAccess::valueTextRepaints (before, EditorTestAccess::valueTexts (*editor));

            for (const auto& [label, text] : labelsBefore)
                if (label->getText() != text)
                    repainted.add (label->getBounds());

            {
                juce::Graphics g (frame);
                g.reduceClipRegion (repainted);
                editor->paintEntireComponent (g, true);
            }

            const auto expected = paintAll();
            ASSERT_EQ (frame.getBounds(), expected.getBounds());
            EXPECT_EQ (differingPixels (frame, expected), 0);
        }
    }

    processor.setPlayHead (nullptr);
}

// The timing table's rows say they are opaque, so nothing is painted beneath them: whatever the size,
// scroll position, selection or pixel scale, the editor must look exactly as it does when they are
// painted over the editor's backdrop like any other component.
TEST_F (PaintFixture, OpaqueRowsLookLikeRowsOverTheBackdrop)
{
    struct Case
    {
        const char* name;
        int w, h;
        int selectedRow;
        bool scrolledToEnd;
        float scale;
    };

    const Case cases[] = {
        { "default size", 1180, 860, -1, false, 1.0f },
        { "a row selected", 1180, 860, 3, false, 1.0f },
        { "the smallest size scrolled to the end, the last row selected", 1040, 620, 9, true, 1.0f },
        { "at 1.25 times, scrolled", 1040, 620, 2, true, 1.25f },
        { "at twice the size", 1300, 760, 0, false, 2.0f },
        { "at 1.5 times, the largest size", 1600, 1250, 5, false, 1.5f },
    };

    auto& table = EditorTestAccess::timingTable (*editor);

    const auto rowsOpaque = [&] (bool opaque) {
        for (int row = 0; row < table.getNumRows() + 12; ++row)
            if (auto* component = table.getComponentForRowNumber (row))
                component->setOpaque (opaque);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->setSize (c.w, c.h);
        editor->refreshDisplay();
        table.selectRow (c.selectedRow < 0 ? 0 : c.selectedRow);

        if (c.selectedRow < 0)
            table.deselectAllRows();

        table.getVerticalScrollBar().setCurrentRangeStart (c.scrolledToEnd ? 1.0e6 : 0.0);
        ASSERT_TRUE (table.getComponentForRowNumber (c.selectedRow < 0 ? 0 : c.selectedRow) != nullptr);

        rowsOpaque (true);
        const auto opaque = editor->createComponentSnapshot (editor->getLocalBounds(), true, c.scale);
        rowsOpaque (false);
        const auto overBackdrop = editor->createComponentSnapshot (editor->getLocalBounds(), true, c.scale);
        rowsOpaque (true);

        ASSERT_EQ (opaque.getBounds(), overBackdrop.getBounds());
        EXPECT_EQ (differingPixels (opaque, overBackdrop), 0);
    }
}
}
