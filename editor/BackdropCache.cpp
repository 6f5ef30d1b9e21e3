#include "editor/BackdropCache.h"

#include "editor/SharedArtwork.h"

#include <cmath>

bool BackdropCache::draw (juce::Graphics& g, const BackdropKey& key, const Painter& paintBackdrop)
{
    const auto size = key.size;

    if (size.x <= 0 || size.y <= 0)
        return false;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<int> pixelSize (juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (size.x) * scale))),
                                      juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (size.y) * scale))));
    auto drawnNow = false;

    if (! image.isValid() || imageKey != key || image.getWidth() != pixelSize.x || image.getHeight() != pixelSize.y)
    {
        image = SharedArtwork::getInstance()->findBackdrop (key, pixelSize);

        if (! image.isValid())
        {
            // The backdrop starts with an opaque gradient over every pixel: an image without alpha needs
            // no clearing, and blits as a copy (or a plain store) rather than a blend of every pixel.
            image = juce::Image (juce::Image::RGB, pixelSize.x, pixelSize.y, false);
            juce::Graphics backdrop (image);
            backdrop.addTransform (toPixels (key));
            paintBackdrop (backdrop);
            drawnNow = true;
        }

        imageKey = key;
    }

    // A backdrop drawn now is handed to other editors once complete() has drawn the rest of it.
    if (drawnNow)
        completed = false;
    else if (! completed)
        completed = true;

    blit (g);
    return drawnNow;
}

void BackdropCache::complete (juce::Graphics& g, juce::Rectangle<int> area, const Painter& paintRest)
{
    if (! image.isValid() || completed)
        return;

    {
        juce::Graphics backdrop (image);
        backdrop.addTransform (toPixels (imageKey));
        backdrop.reduceClipRegion (area);
        paintRest (backdrop);
    }

    completed = true;
    SharedArtwork::getInstance()->keepBackdrop (imageKey, { image.getWidth(), image.getHeight() }, image);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    blit (g);
}

void BackdropCache::blit (juce::Graphics& g) const
{
    // Back at one image pixel per physical pixel, the renderer copies rather than resamples; low quality
    // keeps it to a copy when the component sits at a fraction of a physical pixel.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, juce::AffineTransform::scale (static_cast<float> (imageKey.size.x) / static_cast<float> (image.getWidth()), static_cast<float> (imageKey.size.y) / static_cast<float> (image.getHeight())));
}

juce::AffineTransform BackdropCache::toPixels (const BackdropKey& key) const
{
    return juce::AffineTransform::scale (static_cast<float> (image.getWidth()) / static_cast<float> (key.size.x),
                                         static_cast<float> (image.getHeight()) / static_cast<float> (key.size.y));
}

void BackdropCache::reset()
{
    image = {};
    imageKey = {};
    completed = false;
}
