#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's painted surfaces: the starry backdrop, the banner picture in its frame, and the
// panels the children sit on.
struct EditorBackdrop
{
    static void drawBackground (juce::Graphics& g, int width, int height);
    static void drawBanner (juce::Graphics& g, juce::Rectangle<int> area, const juce::Image& picture);
    static void drawPanel (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize);
    static void drawTablePanel (juce::Graphics& g, juce::Rectangle<int> area);
    static void drawFooterRule (juce::Graphics& g, juce::Rectangle<int> footer);

    // The part of the banner picture shown in a destination: centred, keeping the destination's shape.
    static juce::Rectangle<float> bannerSourceArea (juce::Rectangle<float> destination, int pictureWidth, int pictureHeight);
};
