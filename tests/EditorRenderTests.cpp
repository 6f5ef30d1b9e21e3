#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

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
// smooths text a few levels differently, so each framework keeps digests of its own. The Windows
// build of 7.0.5 (MinGW) takes its glyph outlines from GDI, which smooths them differently again;
// its digests are those it gives under Wine (make test-windows). Code that only moves things around
// must leave every digest as it is; a deliberate change to the look replaces them, on every
// framework, with the ones printed.
struct RenderCase
{
    int width, height;
    bool noteChart;
    const char* juce705Digest;
    const char* juce806Digest;
    const char* juce705WindowsDigest;
};

constexpr RenderCase renderCases[] = {
    { 1040, 620, false, "260c6f3dbb8ebac5", "589b908576f7da9d", "021c4c52204db7b8" },
    { 1040, 620, true, "5f4ecb52defab46e", "84ac7f85da014b25", "30286408b70107b8" },
    { 1180, 860, false, "59b5941831550cf4", "a9dc77327e38ebe3", "f8e05489337c925b" },
    { 1180, 860, true, "c4acca48722d8ce0", "0d61ca231e34e196", "406b47a9cf7435e1" },
    { 1300, 760, false, "7170935ef2b0270f", "79d3187cad56ef8c", "2a830670b77c37de" },
    { 1300, 760, true, "d744f34b6f7e776d", "240bbee20a903703", "71235d94493cac57" },
    { 1600, 1250, false, "55045949ed70a0f6", "200f8436b1721024", "5eefc530afad30d1" },
    { 1600, 1250, true, "37ea7cf74cf1e800", "6730d8f01e7fa619", "6e7b4c7c33133bfc" },
};

const char* expectedDigest (const RenderCase& c)
{
#if JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5 && JUCE_WINDOWS
    return c.juce705WindowsDigest;
#elif JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5
    return c.juce705Digest;
#elif JUCE_MAJOR_VERSION == 8 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 6
    return c.juce806Digest;
#else
#error "pixel digests are kept for Debian's JUCE 7.0.5 and 8.0.6 only"
#endif
}

TEST (EditorRender, EveryDesignSizeDrawsTheSamePixelsInBothViews)
{
    const juce::File outputDir (ORBIVEX_RENDER_OUTPUT_DIR);

    for (const auto& c : renderCases)
    {
        const auto name = juce::String (c.noteChart ? "chart-" : "timing-") + juce::String (c.width) + "x" + juce::String (c.height) + ".png";
        SCOPED_TRACE (name);

        const auto image = renderEditor (c.width, c.height, c.noteChart);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (c.width, c.height));

        if (const auto digest = pixelDigest (image); digest != expectedDigest (c))
        {
            // Kept for a look beside `orbivex-render <file> <width> <height> [chart]` from an earlier commit.
            const auto file = outputDir.getChildFile (name);
            outputDir.createDirectory();
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (image, stream);
            ADD_FAILURE() << "digest " << digest << ", picture in " << file.getFullPathName();
        }
    }
}
}
