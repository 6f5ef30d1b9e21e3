#include "editor/TableDrawing.h"

#include "editor/JuceCompat.h"

#include <algorithm>

namespace
{
constexpr int selectionBarWidth = 2;
constexpr int separatorMargin = 5;

// A glyph's anti-aliased edge can reach a pixel past its box.
constexpr int textInkMargin = 2;

juce::Rectangle<int> textArea (const TableDrawing::CellStyle& style, int width, int height)
{
    return { style.horizontalInset, style.verticalInset, std::max (0, width - 2 * style.horizontalInset), std::max (0, height - 2 * style.verticalInset) };
}
}

void TableDrawing::fillStripe (juce::Graphics& g, int rowNumber, int width, int height)
{
    g.setColour ((rowNumber % 2) != 0 ? oddRowStripe : evenRowStripe);
    g.fillRect (0, 0, width, height);
}

void TableDrawing::fillSelection (juce::Graphics& g, int width, int height)
{
    g.setColour (selectionWash);
    g.fillRect (0, 0, width, height);
    g.setColour (selectionBar);
    g.fillRect (0, 0, selectionBarWidth, height);
}

void TableDrawing::drawBottomRule (juce::Graphics& g, int width, int height)
{
    g.setColour (bottomRule);
    g.drawHorizontalLine (height - 1, 0.0f, static_cast<float> (width));
}

void TableDrawing::drawCell (juce::Graphics& g, const juce::String& text, const CellStyle& style, int width, int height)
{
    g.setColour (style.colour);
    g.setFont (style.font);
    const auto area = textArea (style, width, height);

    if (style.changesOften)
        drawFittedTextUncached (g, text, area, juce::Justification::centred, style.maximumLines, minimumHorizontalScale);
    else
        g.drawFittedText (text, area, juce::Justification::centred, style.maximumLines, minimumHorizontalScale);

    // Cells at most ten pixels high have no room for a separator.
    const auto separatorBottom = height - separatorMargin;

    if (separatorBottom > separatorMargin)
    {
        g.setColour (columnSeparator);
        g.drawVerticalLine (width - 1, static_cast<float> (separatorMargin), static_cast<float> (separatorBottom));
    }
}

// Where drawFittedText puts the text. One line is centred in the area at the font's height, at its
// own width where it fits (a longer one is squeezed or cut short to the area's). Where the line's
// width cannot be had without laying the text out, which costs as much again as drawing it (JUCE 8
// shapes every new text), the band across the whole area holds it. More lines take the arrangement
// drawFittedText makes, measured instead of drawn.
juce::Rectangle<int> TableDrawing::textBounds (const juce::String& text, const CellStyle& style, int width, int height)
{
    const auto area = textArea (style, width, height);

    if (text.isEmpty() || area.isEmpty())
        return {};

    if (style.maximumLines == 1 && ! text.containsAnyOf ("\r\n"))
    {
        const auto areaWidth = static_cast<float> (area.getWidth());
        const auto lineWidth = juce::jmin (areaWidth, quickLineWidth (style.font, text.trim()).value_or (areaWidth));
        const auto line = area.toFloat().withSizeKeepingCentre (lineWidth, style.font.getHeight());
        return line.getSmallestIntegerContainer().expanded (textInkMargin).getIntersection (juce::Rectangle<int> (width, height));
    }

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (style.font, text, static_cast<float> (area.getX()), static_cast<float> (area.getY()), static_cast<float> (area.getWidth()), static_cast<float> (area.getHeight()), juce::Justification::centred, style.maximumLines, minimumHorizontalScale);
    return glyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer().expanded (textInkMargin);
}
