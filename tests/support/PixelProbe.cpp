/*
 * Drawing tests paint on a canvas filled with one known colour, and these helpers read the pixels
 * back. Colour checks allow a tolerance on the channel that differs most, while the painted bounds
 * count any difference from the canvas colour. Areas are clipped to the image before they are
 * scanned.
 */
#include "support/PixelProbe.h"

#include <cstdlib>

namespace
{
int channelDistance (juce::Colour a, juce::Colour b)
{
    // Takes the largest difference, not the sum: channels off by 3, 2 and 1 give 3, which still
    // passes the default tolerance.
    return juce::jmax (std::abs (a.getAlpha() - b.getAlpha()),
                       std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

juce::String describe (juce::Colour colour) { return "0x" + colour.toDisplayString (true); }
}

juce::Colour canvasColour() { return juce::Colour (0xFF202020); }

juce::Image makeCanvas (int width, int height)
{
    // The false leaves the pixels uncleared, so the fill below must cover the whole image.
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), canvasColour());
    return image;
}

juce::Colour blended (juce::Colour under, juce::Colour over, float coverage)
{
    return under.overlaidWith (over.withMultipliedAlpha (coverage));
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);

    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual)
                                         << ", expected " << describe (expected) << " within " << tolerance;
}

int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;

    return count;
}

juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> painted;
    area = area.getIntersection (image.getBounds());

    // The match is exact, so a faint anti-aliased edge counts as painted. Pixels at (3, 4) and (7,
    // 5) give x 3, y 4, width 5, height 2.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != canvasColour())
                painted = painted.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : painted.getUnion ({ x, y, 1, 1 });

    return painted;
}

juce::Rectangle<int> paintedBounds (const juce::Image& image) { return paintedBounds (image, image.getBounds()); }
