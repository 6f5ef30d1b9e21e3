#include "editor/OrbivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <iostream>
#include <iterator>

namespace
{
// 64-bit FNV-1a over every pixel's ARGB value: enough to notice any changed pixel, with no
// reference pictures kept in the repository.
juce::String pixelDigest (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::uint64 hash = 14695981039346656037ull;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto argb = pixels.getPixelColour (x, y).getARGB();

            for (int shift = 0; shift < 32; shift += 8)
                hash = (hash ^ ((argb >> shift) & 0xffu)) * 1099511628211ull;
        }
    }

    return juce::String::toHexString (static_cast<juce::int64> (hash)).paddedLeft ('0', 16);
}

// Drawn the way orbivex-render draws it, so a failing case can be compared with that tool's picture.
juce::Image renderEditor (int width, int height, bool noteChart)
{
    OrbivexAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& orbivexEditor = dynamic_cast<OrbivexAudioProcessorEditor&> (*editor);
    editor->setSize (width, height);

    if (noteChart)
        orbivexEditor.toggleView();

    orbivexEditor.refreshDisplay();
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    processor.editorBeingDeleted (editor.get());
    return image;
}

// The editor's pixels exactly as each of Debian's JUCE packages draws them: JUCE 8 places and
// smooths text a few levels differently, so each framework keeps digests of its own, in
// tests/render-digests/. The Windows build of 7.0.5 (MinGW) takes its glyph outlines from GDI,
// which smooths them differently again; its digests are those it gives under Wine. Code that only
// moves things around must leave every digest as it is; a deliberate change to the look renews
// them on every framework with `make renew-digests` (ORBIVEX_RENEW_RENDER_DIGESTS=1 writes this
// framework's file instead of comparing).
struct RenderCase
{
    int width, height;
    bool noteChart;
};

constexpr RenderCase renderCases[] = {
    { 1040, 620, false },
    { 1040, 620, true },
    { 1180, 860, false },
    { 1180, 860, true },
    { 1300, 760, false },
    { 1300, 760, true },
    { 1600, 1250, false },
    { 1600, 1250, true },
};

const char* frameworkName()
{
#if JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5 && JUCE_WINDOWS
    return "juce-7.0.5-windows";
#elif JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5
    return "juce-7.0.5";
#elif JUCE_MAJOR_VERSION == 8 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 6
    return "juce-8.0.6";
#else
#error "pixel digests are kept for Debian's JUCE 7.0.5 and 8.0.6 only"
#endif
}

juce::String nameOf (const RenderCase& c)
{
    return juce::String (c.noteChart ? "chart-" : "timing-") + juce::String (c.width) + "x" + juce::String (c.height);
}

// One line a case: its name, a space, its digest.
juce::StringPairArray readDigests (const juce::File& file)
{
    juce::StringPairArray digests;
    juce::StringArray lines;
    file.readLines (lines);

    for (const auto& line : lines)
        if (line.containsChar (' '))
            digests.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).trim());

    return digests;
}

TEST (EditorRender, EveryDesignSizeDrawsTheSamePixelsInBothViews)
{
    const juce::File outputDir (ORBIVEX_RENDER_OUTPUT_DIR);
    const auto digestsFile = juce::File (ORBIVEX_RENDER_DIGESTS_DIR).getChildFile (juce::String (frameworkName()) + ".digests");
    const auto renewing = juce::SystemStats::getEnvironmentVariable ("ORBIVEX_RENEW_RENDER_DIGESTS", {}) == "1";
    const auto expected = readDigests (digestsFile);
    juce::String renewed;

    if (! renewing)
    {
        ASSERT_EQ (expected.size(), static_cast<int> (std::size (renderCases))) << "no digests for every case in " << digestsFile.getFullPathName();
    }

    for (const auto& c : renderCases)
    {
        const auto name = nameOf (c);
        SCOPED_TRACE (name);

        const auto image = renderEditor (c.width, c.height, c.noteChart);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (c.width, c.height));
        const auto digest = pixelDigest (image);
        renewed << name << " " << digest << "\n";

        if (! renewing && digest != expected[name])
        {
            // Kept for a look beside `orbivex-render <file> <width> <height> [chart]` from an earlier commit.
            const auto file = outputDir.getChildFile (name + ".png");
            outputDir.createDirectory();
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (image, stream);
            ADD_FAILURE() << "digest " << digest << ", picture in " << file.getFullPathName();
        }
    }

    if (renewing)
    {
        ASSERT_TRUE (digestsFile.replaceWithText (renewed, false, false, "\n"));
        std::cout << "renewed " << digestsFile.getFullPathName() << std::endl;
    }
}
}
