#include "editor/TableDrawing.h"

#include "editor/JuceCompat.h"

#include <algorithm>

namespace TableDrawing
{
namespace
{
    constexpr int selectionBarWidth = 2;
    constexpr int separatorMargin = 5;

    // A glyph's anti-aliased edge can reach a pixel past its box.
    constexpr int textInkMargin = 2;

    juce::Rectangle<int> textArea (const CellStyle& style, int width, int height)
    {
        return { style.horizontalInset, style.verticalInset, std::max (0, width - 2 * style.horizontalInset), std::max (0, height - 2 * style.verticalInset) };
    }
}

void fillStripe (juce::Graphics& g, int rowNumber, int width, int height)
{
    g.setColour ((rowNumber % 2) != 0 ? oddRowStripe : evenRowStripe);
    g.fillRect (0, 0, width, height);
}

void fillSelection (juce::Graphics& g, int width, int height)
{
    g.setColour (selectionWash);
    g.fillRect (0, 0, width, height);
    g.setColour (selectionBar);
    g.fillRect (0, 0, selectionBarWidth, height);
}

void drawBottomRule (juce::Graphics& g, int width, int height)
{
    g.setColour (bottomRule);
    g.drawHorizontalLine (height - 1, 0.0f, static_cast<float> (width));
}

void drawCell (juce::Graphics& g, const juce::String& text, const CellStyle& style, int width, int height)
{
    g.setColour (style.colour);
    g.setFont (style.font);
    g.drawFittedText (text, textArea (style, width, height), juce::Justification::centred, style.maximumLines, minimumHorizontalScale);

    // Cells at most ten pixels high have no room for a separator.
    const auto separatorBottom = height - separatorMargin;

    if (separatorBottom > separatorMargin)
    {
        g.setColour (columnSeparator);
        g.drawVerticalLine (width - 1, static_cast<float> (separatorMargin), static_cast<float> (separatorBottom));
    }
}

// The arrangement drawFittedText makes of the text, measured instead of drawn. One line that fits is
// centred in the area at its own width and the font's height; one that does not is squeezed into the
// area, or cut short there.
juce::Rectangle<int> textBounds (const juce::String& text, const CellStyle& style, int width, int height)
{
    const auto area = textArea (style, width, height);

    if (text.isEmpty() || area.isEmpty())
        return {};

    if (style.maximumLines == 1 && ! text.containsAnyOf ("\r\n"))
    {
        const auto lineWidth = orbivex::lineWidth (style.font, text.trim());

        if (lineWidth > static_cast<float> (area.getWidth()))
            return area.expanded (textInkMargin);

        return juce::Rectangle<float> (lineWidth, style.font.getHeight()).withCentre (area.toFloat().getCentre()).getSmallestIntegerContainer().expanded (textInkMargin);
    }

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (style.font, text, static_cast<float> (area.getX()), static_cast<float> (area.getY()), static_cast<float> (area.getWidth()), static_cast<float> (area.getHeight()), juce::Justification::centred, style.maximumLines, minimumHorizontalScale);
    return glyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer().expanded (textInkMargin);
}
}
