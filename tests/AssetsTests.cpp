/*
 * Checks picture assets in two groups. The pictures compiled into the binary are decoded from
 * memory, measured against a table of expected sizes, tested for full opacity and compared byte
 * for byte with the files in the assets folder. The icons are read from that folder afresh for
 * each test by a fixture, then checked for size, transparency and a symmetric outline. Only pixel
 * alpha is examined, never colour.
 */
#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstring>

namespace
{
juce::File assetFile (const juce::String& name)
{
    return juce::File (ORBIVEX_ASSETS_DIR).getChildFile (name);
}

// One row of expectations: the width and height are written by hand, so a picture saved at another
// size needs its row changed too. The data pointer is borrowed from the binary's resources and
// must not be freed.
struct EmbeddedPicture
{
    const char* fileName;
    const char* data;
    int size;
    int width;
    int height;
};

const EmbeddedPicture embeddedPictures[] = {
    { "orbivex_banner.png", BinaryData::orbivex_banner_png, BinaryData::orbivex_banner_pngSize, 2048, 430 },
    { "orbivex_about_space.png", BinaryData::orbivex_about_space_png, BinaryData::orbivex_about_space_pngSize, 1376, 768 },
};

// The search starts at 255, so an image without pixels would count as fully opaque; the caller
// asserts that the image is valid first.
int lowestAlpha (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int lowest = 255;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lowest = juce::jmin (lowest, (int) pixels.getPixelColour (x, y).getAlpha());

    return lowest;
}

TEST (EmbeddedPictures, DecodeToTheirSizeAsOpaqueArgbImages)
{
    for (const auto& picture : embeddedPictures)
    {
        SCOPED_TRACE (picture.fileName);
        const auto image = juce::ImageCache::getFromMemory (picture.data, picture.size);

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        EXPECT_EQ (image.getHeight(), picture.height);
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);

        // Scenes fill their whole frame: a transparent hole would show the editor's backing through.
        EXPECT_EQ (lowestAlpha (image), 255);
    }
}

// JUCE 7.0.5 does not regenerate binary data when a picture changes, so stale resources are a real risk.
TEST (EmbeddedPictures, AreTheCommittedFiles)
{
    for (const auto& picture : embeddedPictures)
    {
        SCOPED_TRACE (picture.fileName);
        juce::MemoryBlock committed;
        ASSERT_TRUE (assetFile (picture.fileName).loadFileAsData (committed));
        // Must stop the test on a mismatch: the comparison below reads as many bytes as the file
        // has, and a longer file would run past the end of the embedded data.
        ASSERT_EQ ((int) committed.getSize(), picture.size);
        EXPECT_EQ (std::memcmp (committed.getData(), picture.data, committed.getSize()), 0);
    }
}

struct IconFiles : ::testing::Test
{
    static constexpr std::array<int, 4> sizes { 16, 32, 48, 256 };

    // A constructor cannot use the fatal ASSERT macros, so each load's outcome is kept in loaded,
    // and the tests assert it before they decode. One index serves sizes, files and loaded alike.
    IconFiles()
    {
        for (size_t i = 0; i < sizes.size(); ++i)
            loaded[i] = assetFile ("orbivex_icon_" + juce::String (sizes[i]) + ".png").loadFileAsData (files[i]);
    }

    // Not through the image cache: it keys on the data's address, and a later fixture's buffer can
    // land where an earlier one's was, which would hand back the wrong icon.
    juce::Image decode (size_t i) const
    {
        return juce::ImageFileFormat::loadFrom (files[i].getData(), files[i].getSize());
    }

    std::array<juce::MemoryBlock, sizes.size()> files;
    std::array<bool, sizes.size()> loaded {};
};

TEST_F (IconFiles, DecodeToTheirSizeWithAlpha)
{
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        SCOPED_TRACE (sizes[i]);
        ASSERT_TRUE (loaded[i]);
        const auto image = decode (i);

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), sizes[i]);
        EXPECT_EQ (image.getHeight(), sizes[i]);
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    }
}

TEST_F (IconFiles, ShowAGlyphOnATransparentBackground)
{
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        SCOPED_TRACE (sizes[i]);
        ASSERT_TRUE (loaded[i]);
        const auto image = decode (i);
        const auto last = sizes[i] - 1;

        for (const auto& corner : { juce::Point<int> { 0, 0 }, { last, 0 }, { 0, last }, { last, last } })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();

        // Alpha from 8 to 200, as on smoothed edges, counts as neither.
        int opaque = 0, clear = 0;

        for (int y = 0; y < sizes[i]; ++y)
        {
            for (int x = 0; x < sizes[i]; ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                opaque += alpha > 200 ? 1 : 0;
                clear += alpha < 8 ? 1 : 0;
            }
        }

        const auto area = sizes[i] * sizes[i];
        // The divisions round down: at size 16 the area is 256, so at least 26 opaque and 65 clear
        // pixels are needed.
        EXPECT_GT (opaque, area / 10);
        EXPECT_GT (clear, area / 4);
    }
}

// The glyph is mirror-symmetric about its vertical axis; only the lighting may differ between halves.
TEST_F (IconFiles, GlyphOutlineIsMirrorSymmetric)
{
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        SCOPED_TRACE (sizes[i]);
        ASSERT_TRUE (loaded[i]);
        const auto image = decode (i);
        int worst = 0;

        // Half of each row is enough, since each pixel is paired with its mirror: at size 16, x
        // runs from 0 to 7 against 15 down to 8.
        for (int y = 0; y < sizes[i]; ++y)
            for (int x = 0; x < sizes[i] / 2; ++x)
                worst = juce::jmax (worst, std::abs ((int) image.getPixelAt (x, y).getAlpha() - (int) image.getPixelAt (sizes[i] - 1 - x, y).getAlpha()));

        EXPECT_LE (worst, 4);
    }
}
}
