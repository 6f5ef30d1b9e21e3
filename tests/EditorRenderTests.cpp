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

// The editor's pixels exactly as Debian's JUCE 7.0.5 draws them (another JUCE draws text a few
// levels differently, so only that build runs this). Code that only moves things around must leave
// every digest as it is; a deliberate change to the look replaces them with the ones printed.
TEST (EditorRender, EveryDesignSizeDrawsTheSamePixelsInBothViews)
{
    struct Case
    {
        int width, height;
        bool noteChart;
        const char* digest;
    };

    const Case cases[] = {
        { 1040, 620, false, "260c6f3dbb8ebac5" },
        { 1040, 620, true, "5f4ecb52defab46e" },
        { 1180, 860, false, "59b5941831550cf4" },
        { 1180, 860, true, "c4acca48722d8ce0" },
        { 1300, 760, false, "7170935ef2b0270f" },
        { 1300, 760, true, "d744f34b6f7e776d" },
        { 1600, 1250, false, "55045949ed70a0f6" },
        { 1600, 1250, true, "37ea7cf74cf1e800" },
    };

    const juce::File outputDir (ORBIVEX_RENDER_OUTPUT_DIR);

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.noteChart ? "chart-" : "timing-") + juce::String (c.width) + "x" + juce::String (c.height) + ".png";
        SCOPED_TRACE (name);

        const auto image = renderEditor (c.width, c.height, c.noteChart);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (c.width, c.height));

        if (const auto digest = pixelDigest (image); digest != c.digest)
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
