#include "editor/BackdropCache.h"

#include "editor/SharedArtwork.h"

#include <cmath>
#include <cstring>

namespace
{
// The parts of an image around a rectangle of it, each a copy of its own.
std::vector<BackdropPixels::Part> partsAround (const juce::Image& whole, juce::Rectangle<int> hole)
{
    const auto bounds = whole.getBounds();
    hole = hole.getIntersection (bounds);

    if (hole.isEmpty())
        return { { bounds, whole } };

    const juce::Rectangle<int> areas[] = {
        bounds.withBottom (hole.getY()),
        bounds.withTop (hole.getBottom()),
        hole.withX (0).withWidth (hole.getX()),
        hole.withLeft (hole.getRight()).withRight (bounds.getRight()),
    };

    const juce::Image::BitmapData source (whole, juce::Image::BitmapData::readOnly);
    std::vector<BackdropPixels::Part> parts;

    for (const auto& area : areas)
    {
        if (area.isEmpty())
            continue;

        juce::Image image (whole.getFormat(), area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
        const auto lineBytes = static_cast<size_t> (area.getWidth() * source.pixelStride);

        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (target.getLinePointer (y), source.getPixelPointer (area.getX(), area.getY() + y), lineBytes);

        parts.push_back ({ area, std::move (image) });
    }

    return parts;
}
}

size_t BackdropPixels::getNumBytes() const
{
    size_t bytes = 0;

    for (const auto& part : parts)
    {
        const juce::Image::BitmapData data (part.image, juce::Image::BitmapData::readOnly);
        bytes += static_cast<size_t> (data.lineStride) * static_cast<size_t> (data.height);
    }

    return bytes;
}

bool BackdropCache::draw (juce::Graphics& g, const BackdropKey& key, const Painter& paintBackdrop)
{
    const auto size = key.size;

    if (size.x <= 0 || size.y <= 0)
        return false;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<int> pixelSize (juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (size.x) * scale))),
                                      juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (size.y) * scale))));
    auto drawnNow = false;

    if (! pixels.isValid() || imageKey != key || pixels.size != pixelSize)
    {
        pixels = SharedArtwork::getInstance()->findBackdrop (key, pixelSize);

        if (! pixels.isValid())
        {
            // The backdrop starts with an opaque gradient over every pixel: an image without alpha needs
            // no clearing, and blits as a copy (or a plain store) rather than a blend of every pixel.
            juce::Image image (juce::Image::RGB, pixelSize.x, pixelSize.y, false);
            pixels = { pixelSize, { { image.getBounds(), image } } };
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
    if (! pixels.isValid() || completed)
        return;

    {
        juce::Graphics backdrop (pixels.parts.front().image);
        backdrop.addTransform (toPixels (imageKey));
        backdrop.reduceClipRegion (area);
        paintRest (backdrop);
    }

    completed = true;
    pixels.parts = partsAround (pixels.parts.front().image, coveredPixels());
    SharedArtwork::getInstance()->keepBackdrop (imageKey, pixels);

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
    const auto needed = g.getClipBounds().toFloat().transformedBy (toImage).getSmallestIntegerContainer().expanded (1);

    // Back at one image pixel per physical pixel, the renderer copies rather than resamples; low quality
    // keeps it to a copy when the component sits at a fraction of a physical pixel. Each part is moved
    // by whole physical pixels, so it lands exactly where the whole image would have put it.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);

    for (const auto& part : pixels.parts)
    {
        const auto shown = needed.getIntersection (part.area);

        if (! shown.isEmpty())
            g.drawImageTransformed (part.image.getClippedImage (shown - part.area.getPosition()),
                                    toImage.inverted().translated (static_cast<float> (shown.getX()) / scale, static_cast<float> (shown.getY()) / scale));
    }
}

juce::AffineTransform BackdropCache::toPixels (const BackdropKey& key) const
{
    return juce::AffineTransform::scale (static_cast<float> (pixels.size.x) / static_cast<float> (key.size.x),
                                         static_cast<float> (pixels.size.y) / static_cast<float> (key.size.y));
}

// The covered area's edges can fall inside a physical pixel, which the children then blend into
// what is beneath: only the pixels wholly inside it, less a pixel's margin, are left out.
juce::Rectangle<int> BackdropCache::coveredPixels() const
{
    if (imageKey.covered.getWidth() <= 2 || imageKey.covered.getHeight() <= 2)
        return {};

    // At a scale that is no whole number of physical pixels a point, JUCE 8 places the rows' edges
    // inside pixels past that margin and blends them with what is beneath: the whole is kept.
    if (pixels.size.x % imageKey.size.x != 0 || pixels.size.y % imageKey.size.y != 0)
        return {};

    const auto area = imageKey.covered.reduced (1).toFloat().transformedBy (toPixels (imageKey));
    const auto left = static_cast<int> (std::ceil (area.getX()));
    const auto top = static_cast<int> (std::ceil (area.getY()));
    const auto right = static_cast<int> (std::floor (area.getRight()));
    const auto bottom = static_cast<int> (std::floor (area.getBottom()));

    if (right <= left || bottom <= top)
        return {};

    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

void BackdropCache::reset()
{
    pixels = {};
    imageKey = {};
    completed = false;
}
