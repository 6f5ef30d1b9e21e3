#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// Everything a backdrop is drawn from, compared on every repaint: equal keys draw equal pixels. The
// banner picture is always the same embedded one, whether decoded now or again later.
struct BackdropKey
{
    juce::Point<int> size;
    EditorAreas areas;

    // Where opaque children cover the backdrop whatever they show: no repaint shows it there.
    juce::Rectangle<int> covered;

    bool operator== (const BackdropKey& other) const noexcept { return size == other.size && areas == other.areas && covered == other.covered; }
    bool operator!= (const BackdropKey& other) const noexcept { return ! operator== (other); }
};

// A backdrop's pixels as they are kept, in physical pixels: the whole image while it is drawn, then
// the parts around what its key says is covered (at 1180 x 860 the table's rows are half of it).
struct BackdropPixels
{
    struct Part
    {
        juce::Rectangle<int> area;
        juce::Image image;
    };

    juce::Point<int> size;
    std::vector<Part> parts;

    bool isValid() const noexcept { return ! parts.empty(); }
    size_t getNumBytes() const;
};

// The editor's static backdrop, drawn once per size and pixel scale into an image and blitted on every
// repaint: a repaint of a few labels or a table then costs a copy of their area, not the gradients,
// stars, banner and panels beneath them. Drawn at the physical scale of the context it lands in, so a
// host's content scale or the global scale factor gets a sharp image, not an enlarged one.
// It can be drawn in two goes: most of it first, and one area that nothing covers (the banner) once
// the children are painted, so what that area waits for (a picture decoding) is waited for last.
class BackdropCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Blits the backdrop into g, first drawing it with paintBackdrop (or taking another editor's
    // identical one) if what it shows or the pixel scale has changed. True if it was drawn now: it
    // then waits for complete() before another editor may take it.
    bool draw (juce::Graphics& g, const BackdropKey& key, const Painter& paintBackdrop);

    // Draws the rest of a backdrop just drawn, clipped to area, and blits that area into g.
    void complete (juce::Graphics& g, juce::Rectangle<int> area, const Painter& paintRest);

    void reset();
    bool isHeld() const noexcept { return pixels.isValid(); }
    const BackdropPixels& getPixels() const noexcept { return pixels; }

private:
    void blit (juce::Graphics& g) const;
    void blitUnderClip (juce::Graphics& g) const;

    static constexpr int blitStripHeight = 64;
    juce::AffineTransform toPixels (const BackdropKey& key) const;
    juce::Rectangle<int> coveredPixels() const;

    BackdropPixels pixels;
    BackdropKey imageKey;
    bool completed = false;
};
