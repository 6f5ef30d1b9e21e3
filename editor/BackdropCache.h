#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The editor's static backdrop, drawn once per size and pixel scale into an image and blitted on every
// repaint: a repaint of a few labels or a table then costs a copy of their area, not the gradients,
// stars, banner and panels beneath them. Drawn at the physical scale of the context it lands in, so a
// host's content scale or the global scale factor gets a sharp image, not an enlarged one.
class BackdropCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Blits the backdrop of a component of this size into g, first drawing it with paintBackdrop
    // (or taking another editor's identical one) if the size or scale has changed.
    void draw (juce::Graphics& g, juce::Point<int> size, const Painter& paintBackdrop);

    void reset();
    const juce::Image& getImage() const noexcept { return image; }

private:
    juce::Image image;
    juce::Point<int> imageSize;
};
