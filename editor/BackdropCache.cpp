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
    completed = ! drawnNow;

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
    // The renderer turns an image's area into an edge table and cuts every gap between the clip's
    // rectangles out of it, line by line: a few labels far apart would cost the whole window's height
    // in gaps. Strips keep each blit to the pixels under the clip nearby.
    const auto clip = g.getClipBounds();

    for (auto y = clip.getY(); y < clip.getBottom(); y += blitStripHeight)
    {
        const auto strip = clip.withY (y).withHeight (juce::jmin (blitStripHeight, clip.getBottom() - y));

        if (! g.clipRegionIntersects (strip))
            continue;

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (strip);
        blitUnderClip (g);
    }
}

void BackdropCache::blitUnderClip (juce::Graphics& g) const
{
    const auto toImage = toPixels (imageKey);
    const auto needed = g.getClipBounds().toFloat().transformedBy (toImage).getSmallestIntegerContainer().expanded (1).getIntersection (image.getBounds());

    if (needed.isEmpty())
        return;

    // Back at one image pixel per physical pixel, the renderer copies rather than resamples; low quality
    // keeps it to a copy when the component sits at a fraction of a physical pixel. The part is moved
    // by whole physical pixels, so each lands exactly where the whole image would have put it.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image.getClippedImage (needed), toImage.inverted().translated (static_cast<float> (needed.getX()) / scale, static_cast<float> (needed.getY()) / scale));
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
