#pragma once

#include "editor/Palette.h"

#include <juce_graphics/juce_graphics.h>

// The row and cell drawing both table models share, so the two tables look alike.
struct TableDrawing
{
    static inline const juce::Colour evenRowStripe { Palette::evenRowStripe };
    static inline const juce::Colour oddRowStripe { Palette::oddRowStripe };
    static inline const juce::Colour selectionWash { Palette::cyan.withAlpha (static_cast<juce::uint8> (14)) };
    static inline const juce::Colour selectionBar { Palette::cyan.withAlpha (static_cast<juce::uint8> (97)) };
    static inline const juce::Colour bottomRule { Palette::slate.withAlpha (static_cast<juce::uint8> (173)) };
    static inline const juce::Colour columnSeparator { Palette::slate.withAlpha (static_cast<juce::uint8> (184)) };
    static inline const juce::Colour cellText { Palette::ice.withAlpha (static_cast<juce::uint8> (237)) };

    static constexpr float minimumHorizontalScale = 0.88f;

    // Row 0 counts as even.
    static void fillStripe (juce::Graphics& g, int rowNumber, int width, int height);

    // A faint cyan wash with a 2-pixel bar on the left edge.
    static void fillSelection (juce::Graphics& g, int width, int height);

    // One pixel line on the row's last pixel line, across the full width.
    static void drawBottomRule (juce::Graphics& g, int width, int height);

    struct CellStyle
    {
        juce::Colour colour;
        juce::Font font;
        int horizontalInset = 0;
        int verticalInset = 0;
        int maximumLines = 1;
        // A text that is new at almost every paint skips the framework's cache of laid-out texts.
        bool changesOften = false;
    };

    // Centred fitted text inside the cell less its insets, then the column separator.
    static void drawCell (juce::Graphics& g, const juce::String& text, const CellStyle& style, int width, int height);

    // Where drawCell puts the text's pixels in the cell, anti-aliasing included: what has to be painted
    // again when only the text changes.
    static juce::Rectangle<int> textBounds (const juce::String& text, const CellStyle& style, int width, int height);
};
