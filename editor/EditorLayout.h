#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// The nine areas the editor paints and tests clicks against; equal areas paint equal backdrops.
struct EditorAreas
{
    juce::Rectangle<int> bannerArea, controlStripArea, brandPanelArea, projectBpmPanelArea, timeSourcePanelArea, manualBpmPanelArea, copyPanelArea, tablePanelArea, footerArea;

    bool operator== (const EditorAreas& other) const noexcept;
    bool operator!= (const EditorAreas& other) const noexcept { return ! operator== (other); }
};

// Where every child of the editor goes for a given size. Pure arithmetic, so the editor, the
// tests and the tools that drive the real window all read the same rectangles.
struct EditorLayout : EditorAreas
{
    static constexpr int minimumWidth = 1040;
    static constexpr int minimumHeight = 620;
    static constexpr int maximumWidth = 1600;
    static constexpr int maximumHeight = 1250;
    static constexpr int defaultWidth = 1180;
    static constexpr int defaultHeight = 860;

    static constexpr int headerHeight = 38;
    static constexpr int scrollBarThickness = 12;
    static constexpr int sliderTextBoxWidth = 84;
    static constexpr int sliderTextBoxHeight = 28;

    struct Table
    {
        int rowHeight = 0;
        // The width kept free for the scroll bar: non-zero when the rows cannot all be shown.
        int scrollAllowance = 0;
        // In column order, ids 1 upwards.
        std::vector<int> columnWidths;
    };

    // The children.
    juce::Rectangle<int> logo, brandName, brandSubtitle;
    juce::Rectangle<int> projectBpmTitle, bpmValue, bpmUnit;
    juce::Rectangle<int> timeSourceTitle, timeSourceValue, useHostToggle;
    juce::Rectangle<int> manualBpmTitle, manualBpmSlider, manualBpmTextBox;
    juce::Rectangle<int> copyButton;
    juce::Rectangle<int> table;
    juce::Rectangle<int> maker, status, version;

    Table timing, noteChart;

    // Over the timing header's NORMAL, DOTTED, TRIPLET and SECONDS cells, in that order.
    std::array<juce::Rectangle<int>, 4> headerRegions;

    static EditorLayout forSize (int width, int height);

    // The centre of a body cell in editor coordinates (the list draws a one-pixel outline).
    static juce::Point<int> cellCentre (juce::Rectangle<int> tableBounds, const Table& table, int row, int columnId);

    // Below the hovered header cell when it fits above the table panel's bottom, else above it;
    // kept inside the editor.
    static juce::Rectangle<int> tooltipBubble (juce::Rectangle<int> region, int textLength, juce::Rectangle<int> tablePanel, int editorWidth, int editorHeight);
};
