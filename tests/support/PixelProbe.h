#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

// Drawing tests paint onto an opaque canvas of this colour, so any stroke, even a dark one, shows.
juce::Colour canvasColour();

juce::Image makeCanvas (int width, int height);

// What a colour covering the given fraction of a pixel leaves on top of what was there.
juce::Colour blended (juce::Colour under, juce::Colour over, float coverage = 1.0f);

// Compares the pixel per channel; anti-aliasing and blending round differently, hence the tolerance.
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3);

// Pixels in the area within the tolerance of the colour, per channel.
int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3);

// The smallest rectangle holding every pixel of the area that differs from the canvas (empty if none).
juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::Rectangle<int> area);
juce::Rectangle<int> paintedBounds (const juce::Image& image);
