#include "editor/TableDrawing.h"

#include <algorithm>

namespace TableDrawing
{
namespace
{
    constexpr int selectionBarWidth = 2;
    constexpr int separatorMargin = 5;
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
    g.drawFittedText (text,
                      style.horizontalInset,
                      style.verticalInset,
                      std::max (0, width - 2 * style.horizontalInset),
                      std::max (0, height - 2 * style.verticalInset),
                      juce::Justification::centred,
                      style.maximumLines,
                      minimumHorizontalScale);

    // Cells at most ten pixels high have no room for a separator.
    const auto separatorBottom = height - separatorMargin;

    if (separatorBottom > separatorMargin)
    {
        g.setColour (columnSeparator);
        g.drawVerticalLine (width - 1, static_cast<float> (separatorMargin), static_cast<float> (separatorBottom));
    }
}
}
