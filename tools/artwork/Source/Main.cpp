#include "Pictures.h"
#include "Raster.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>

namespace
{
struct Picture
{
    const char* fileName;
    std::function<juce::Image()> draw;
};

// The largest difference in any premultiplied channel between two pictures of one size, or -1 when their sizes differ.
int largestChannelDifference (const juce::Image& drawn, const juce::Image& committed)
{
    if (drawn.getBounds() != committed.getBounds())
        return -1;

    const juce::Image::BitmapData a (drawn, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (committed, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = 0; y < drawn.getHeight(); ++y)
    {
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            // Premultiplied, as the pictures are drawn: a faint edge pixel counts by what it shows.
            const auto p = a.getPixelColour (x, y).getPixelARGB();
            const auto q = b.getPixelColour (x, y).getPixelARGB();

            for (const auto d : { p.getAlpha() - q.getAlpha(), p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue() })
                largest = juce::jmax (largest, std::abs (d));
        }
    }

    return largest;
}

// What a decoder reads back from the picture written as a PNG: stored unpremultiplied, the
// translucent edges of the icons come back a level or two from the drawn values.
juce::Image asDecodedPng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;

    if (! juce::PNGImageFormat().writeImageToStream (image, stream))
        return {};

    return juce::ImageFileFormat::loadFrom (stream.getData(), stream.getDataSize());
}

// Compares decoded pixels rather than file bytes, which belong to the framework's PNG writer.
int check (const Picture* pictures, size_t count, const juce::File& folder, int tolerance)
{
    int failures = 0;

    for (size_t i = 0; i < count; ++i)
    {
        const auto file = folder.getChildFile (pictures[i].fileName);
        const auto committed = juce::ImageFileFormat::loadFrom (file);

        if (! committed.isValid())
        {
            std::cerr << file.getFullPathName() << ": missing or unreadable\n";
            ++failures;
            continue;
        }

        const auto difference = largestChannelDifference (asDecodedPng (pictures[i].draw()), committed);

        if (difference < 0 || difference > tolerance)
        {
            std::cerr << pictures[i].fileName << ": differs from what is drawn ("
                      << (difference < 0 ? juce::String ("another size") : "by up to " + juce::String (difference) + " levels") << ")\n";
            ++failures;
        }
        else
        {
            std::cout << pictures[i].fileName << ": matches (largest difference " << difference << ")\n";
        }
    }

    if (failures > 0)
        std::cerr << "Redraw the pictures with the orbivex-artwork-update target and commit the result.\n";

    return failures == 0 ? 0 : 1;
}

int write (const Picture* pictures, size_t count, const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (size_t i = 0; i < count; ++i)
    {
        const auto file = folder.getChildFile (pictures[i].fileName);

        if (! writePng (pictures[i].draw(), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << " (" << file.getSize() << " bytes)\n";
    }

    return 0;
}
}

// orbivex-artwork <output folder>: draws every picture into the folder.
// orbivex-artwork --check <folder> [tolerance]: fails unless the pictures there are what is drawn,
// pixel for pixel within tolerance levels per channel (0 by default).
int main (int argc, char* argv[])
{
    const juce::StringArray args (argv + 1, argc - 1);
    const auto checking = args[0] == "--check";

    if (args.size() != (checking ? 2 : 1) && ! (checking && args.size() == 3))
    {
        std::cerr << "usage: orbivex-artwork <output folder> | --check <folder> [tolerance]\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[checking ? 1 : 0]);

    // Drawing creates framework singletons (the typeface cache among them) that are released here.
    const juce::ScopedJuceInitialiser_GUI framework;

    const Picture pictures[] = {
        { "orbivex_banner.png", [] { return drawBanner(); } },
        { "orbivex_about_space.png", [] { return drawAboutSpace(); } },
        { "orbivex_icon_256.png", [] { return drawIcon (256); } },
        { "orbivex_icon_48.png", [] { return drawIcon (48); } },
        { "orbivex_icon_32.png", [] { return drawIcon (32); } },
        { "orbivex_icon_16.png", [] { return drawIcon (16); } },
    };

    const auto count = std::size (pictures);
    return checking ? check (pictures, count, folder, args[2].getIntValue()) : write (pictures, count, folder);
}
