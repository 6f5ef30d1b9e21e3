#pragma once

#include "Raster.h"

// Capitals built from geometric strokes, so the pictures never depend on the fonts a machine has.
// Covers the letters the artwork uses (A to Z less some, '&' and space); others are left blank.
struct CapsStyle
{
    float capHeight = 100.0f;
    float weight = 0.16f; // stroke width as a fraction of the cap height
    float tracking = 0.2f; // extra space between letters, as a fraction of the cap height
};

float measureCaps (const juce::String& text, const CapsStyle& style);

// Coverage of the text with its top-left corner at the given point, on a canvas of the given size.
Mask drawCaps (const juce::String& text, juce::Point<float> topLeft, const CapsStyle& style, int width, int height);
