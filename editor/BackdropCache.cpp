#include "editor/BackdropCache.h"

#include "editor/SharedArtwork.h"

#include <cmath>

void BackdropCache::draw (juce::Graphics& g, const BackdropKey& key, const Painter& paintBackdrop)
{
    const auto size = key.size;

    if (size.x <= 0 || size.y <= 0)
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<int> pixelSize (juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (size.x) * scale))),
                                      juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (size.y) * scale))));

    if (! image.isValid() || imageKey != key || image.getWidth() != pixelSize.x || image.getHeight() != pixelSize.y)
    {
        auto& shared = *SharedArtwork::getInstance();
        image = shared.findBackdrop (key, pixelSize);

        if (! image.isValid())
        {
            // The backdrop starts with an opaque gradient over every pixel: an image without alpha needs
            // no clearing, and blits as a copy (or a plain store) rather than a blend of every pixel.
            image = juce::Image (juce::Image::RGB, pixelSize.x, pixelSize.y, false);
            juce::Graphics backdrop (image);
            backdrop.addTransform (juce::AffineTransform::scale (static_cast<float> (pixelSize.x) / static_cast<float> (size.x),
                                                                 static_cast<float> (pixelSize.y) / static_cast<float> (size.y)));
            paintBackdrop (backdrop);
            shared.keepBackdrop (key, pixelSize, image);
        }

        imageKey = key;
    }

    // Back at one image pixel per physical pixel, the renderer copies rather than resamples; low quality
    // keeps it to a copy when the component sits at a fraction of a physical pixel.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, juce::AffineTransform::scale (static_cast<float> (size.x) / static_cast<float> (pixelSize.x), static_cast<float> (size.y) / static_cast<float> (pixelSize.y)));
}

void BackdropCache::reset()
{
    image = {};
    imageKey = {};
}
