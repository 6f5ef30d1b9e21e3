/*
 * Cuts an editor size into rectangles using integer steps, apart from two column fractions, and
 * keeps no state between calls. forSize picks a height band, takes banner, strip and footer off a
 * shrinking area, then cuts the children out of the resulting panels. Each cut works on what the
 * earlier ones left, so reordering them moves everything that follows. Row heights, column widths
 * and header regions come last because they need the finished table rectangle, which both tables
 * share. cellCentre and tooltipBubble then work from such rectangles and column widths.
 */
#include "editor/EditorLayout.h"

#include "core/NoteChart.h"
#include "core/TimingCalculator.h"

#include <tuple>

namespace
{
constexpr int outerMargin = 18;
constexpr int bannerHeight = 178;
constexpr int stripInset = 8;
constexpr int panelGap = 7;
constexpr int brandPanelWidth = 252;
constexpr int readoutPanelWidth = 190;
constexpr int copyPanelWidth = 142;

constexpr int compactHeight = 700;
constexpr int compactFooterHeight = 26;
constexpr int footerHeight = 32;
constexpr int compactFooterGap = 2;
constexpr int footerGap = 6;

constexpr int brandInset = 10;
constexpr int logoWidth = 86;
constexpr int logoGap = 5;
constexpr int brandTextHeight = 50;
constexpr int minimumBrandTopGap = 18;
constexpr int brandNameHeight = 28;
constexpr int brandSubtitleHeight = 22;

constexpr int panelInsetX = 15;
constexpr int panelInsetY = 12;
constexpr int panelTitleHeight = 22;
constexpr int tempoRowHeight = 62;
constexpr int bpmUnitWidth = 40;
constexpr int bpmUnitDrop = 14;
constexpr int timeSourceValueHeight = 31;
constexpr int toggleGap = 4;
constexpr int toggleHeight = 28;
constexpr int manualTitleHeight = 23;
constexpr int sliderHeight = 34;
constexpr int minimumSliderTopGap = 5;

constexpr int copyButtonInsetX = 10;
constexpr int tableInset = 1;

constexpr int makerWidth = 230;
constexpr int versionWidth = 78;

// The list's outline above and below the rows.
constexpr int tableChrome = 4;
// Both tables keep their columns this much narrower in total than the free width, unless the
// minimum width takes over.
constexpr int columnStretchSlack = 2;

// Taken from the list of divisions, so a longer list makes the timing rows share the same height
// among more of them.
constexpr auto timingRowCount = static_cast<int> (noteDivisions.size());
constexpr int minimumTimingRowHeight = 42;
constexpr int maximumTimingRowHeight = 62;
constexpr int minimumTimingWidth = 400;
constexpr float timingEdgeFraction = 0.14f;

constexpr int chartRowCount = NoteChart::numNotes;
constexpr int minimumChartRowHeight = 34;
constexpr int maximumChartRowHeight = 48;
constexpr int minimumChartWidth = 700;
constexpr float chartNoteFraction = 0.08f;
constexpr int minimumChartNoteWidth = 72;
constexpr int maximumChartNoteWidth = 100;
constexpr int chartOctaveColumns = NoteChart::numOctaves;

constexpr int bubbleHeight = 30;
constexpr int bubbleMargin = 8;
constexpr int bubbleCharacterWidth = 7;
constexpr int bubblePadding = 34;
constexpr int minimumBubbleWidth = 170;
constexpr int maximumBubbleWidth = 340;
constexpr int bubbleOffset = 3;
constexpr int bubbleClearance = 4;

// The vertical measures that change together with the editor's height. heightBandFor fills them by
// position, so the order of the fields matters.
struct HeightBand
{
    int gapBelowBanner, stripHeight, gapBelowStrip, copyButtonInset;
};

// The thresholds are tested from the lowest up, so each return serves the heights the tests before
// it let through. Crossing one gives space to the strip at the table's cost: at 739 the table
// panel is 366 high, at 740 only 350, because the strip and its gaps grow from 121 to 138.
HeightBand heightBandFor (int height)
{
    if (height < 740)
        return { 6, 108, 7, 9 };

    if (height < 820)
        return { 9, 118, 11, 12 };

    return { 14, 132, 18, 17 };
}

// Limits like the layout rules read: below the floor gives the floor, otherwise the ceiling caps,
// so a ceiling below the floor (a tiny editor) cannot trip an assertion.
int limitFromBelowFirst (int value, int lowest, int highest)
{
    return value < lowest ? lowest : juce::jmin (value, highest);
}

// Shares the table's height among its rows within the given limits.
EditorLayout::Table fitRows (juce::Rectangle<int> table, int rowCount, int minimumRowHeight, int maximumRowHeight)
{
    // At least 1, so a table shorter than its header still yields the minimum row height and a
    // scroll allowance instead of a negative share.
    const auto available = juce::jmax (1, table.getHeight() - EditorLayout::headerHeight - tableChrome);
    const auto rowHeight = juce::jlimit (minimumRowHeight, maximumRowHeight, available / rowCount);
    // The division rounds down, so the rows overflow only when the minimum has raised their
    // height. With 400 pixels for ten rows the share of 40 becomes 42, and 420 exceeds 400, so the
    // scroll bar's width is set aside.
    return { rowHeight, rowCount * rowHeight > available ? EditorLayout::scrollBarThickness : 0, {} };
}

EditorLayout::Table timingTable (juce::Rectangle<int> table)
{
    auto result = fitRows (table, timingRowCount, minimumTimingRowHeight, maximumTimingRowHeight);
    // Below the minimum the columns stop shrinking and may be wider than the table.
    const auto w = juce::jmax (minimumTimingWidth, table.getWidth() - result.scrollAllowance - columnStretchSlack);
    const auto edge = juce::roundToInt (static_cast<float> (w) * timingEdgeFraction);
    const auto inner = w - 2 * edge;
    const auto third = inner / 3;

    // The fourth column takes what the division by three leaves over, so the widths add up to w
    // exactly: 1140 gives 160, 273, 273, 274 and 160. forSize reads the entries at index 1 to 4
    // for its header regions, so those must stay present and in this order.
    result.columnWidths = { edge, third, third, inner - 2 * third, edge };
    return result;
}

EditorLayout::Table noteChartTable (juce::Rectangle<int> table)
{
    auto result = fitRows (table, chartRowCount, minimumChartRowHeight, maximumChartRowHeight);
    const auto w = juce::jmax (minimumChartWidth, table.getWidth() - result.scrollAllowance - columnStretchSlack);
    // The note column follows the table's width within its limits: 1140 gives 91, while 700 would
    // give 56 and is raised to 72.
    const auto note = juce::jlimit (minimumChartNoteWidth, maximumChartNoteWidth, juce::roundToInt (static_cast<float> (w) * chartNoteFraction));
    const auto octave = (w - note) / chartOctaveColumns;

    // Every column first gets the rounded-down octave width. Then the first is replaced by the
    // note column, and the last is recomputed to take the remainder so that the total is w.
    result.columnWidths.assign (static_cast<size_t> (chartOctaveColumns + 1), octave);
    result.columnWidths.front() = note;
    result.columnWidths.back() = w - note - (chartOctaveColumns - 1) * octave;
    return result;
}
}

// Only the nine areas count. Two EditorLayout objects compared through this operator are equal
// even if their child rectangles or tables differ.
bool EditorAreas::operator== (const EditorAreas& other) const noexcept
{
    const auto tied = [] (const EditorAreas& a) {
        return std::tie (a.bannerArea, a.controlStripArea, a.brandPanelArea, a.projectBpmPanelArea, a.timeSourcePanelArea, a.manualBpmPanelArea, a.copyPanelArea, a.tablePanelArea, a.footerArea);
    };

    return tied (*this) == tied (other);
}

EditorLayout EditorLayout::forSize (int width, int height)
{
    EditorLayout l;

    const auto band = heightBandFor (height);
    // A separate threshold from the height bands: between 700 and 739 the strip is already in its
    // lowest band while the footer keeps its full height.
    const auto compact = height < compactHeight;

    // The removeFrom calls shorten this rectangle and return the piece, never more than is left,
    // so a tiny editor gives empty pieces rather than negative ones.
    auto area = juce::Rectangle<int> (width, height).reduced (outerMargin);
    l.bannerArea = area.removeFromTop (bannerHeight);
    area.removeFromTop (band.gapBelowBanner);
    l.controlStripArea = area.removeFromTop (band.stripHeight);
    area.removeFromTop (band.gapBelowStrip);
    l.footerArea = area.removeFromBottom (compact ? compactFooterHeight : footerHeight);
    area.removeFromBottom (compact ? compactFooterGap : footerGap);
    // The table panel is whatever height remains, so it absorbs changes in the editor's height
    // within a band.
    l.tablePanelArea = area;

    auto strip = l.controlStripArea.reduced (stripInset);
    l.brandPanelArea = strip.removeFromLeft (brandPanelWidth);
    strip.removeFromLeft (panelGap);
    l.projectBpmPanelArea = strip.removeFromLeft (readoutPanelWidth);
    strip.removeFromLeft (panelGap);
    l.timeSourcePanelArea = strip.removeFromLeft (readoutPanelWidth);
    strip.removeFromLeft (panelGap);
    // The copy panel is cut from the right before the manual panel takes the rest. The other
    // panels have fixed widths, so the manual panel alone stretches: 326 wide in an editor of
    // 1180, 186 in one of 1040.
    l.copyPanelArea = strip.removeFromRight (copyPanelWidth);
    strip.removeFromRight (panelGap);
    l.manualBpmPanelArea = strip;

    auto brand = l.brandPanelArea.reduced (brandInset);
    l.logo = brand.removeFromLeft (logoWidth);
    brand.removeFromLeft (logoGap);
    // Centres the two text lines beside the logo, but not closer to the top than the minimum. A
    // strip of 132 leaves 96 here and a gap of 23; one of 108 leaves 72, where centring would give
    // 11, so 18 is used and the 50 of text still fit.
    brand.removeFromTop (juce::jmax (minimumBrandTopGap, (brand.getHeight() - brandTextHeight) / 2));
    l.brandName = brand.removeFromTop (brandNameHeight);
    l.brandSubtitle = brand.removeFromTop (brandSubtitleHeight);

    auto tempo = l.projectBpmPanelArea.reduced (panelInsetX, panelInsetY);
    l.projectBpmTitle = tempo.removeFromTop (panelTitleHeight);
    auto tempoRow = tempo.removeFromTop (tempoRowHeight);
    // Only the unit is shifted down, after it has been cut off; the value keeps the rest of the
    // row at its original height.
    l.bpmUnit = tempoRow.removeFromRight (bpmUnitWidth).translated (0, bpmUnitDrop);
    l.bpmValue = tempoRow;

    auto source = l.timeSourcePanelArea.reduced (panelInsetX, panelInsetY);
    l.timeSourceTitle = source.removeFromTop (panelTitleHeight);
    l.timeSourceValue = source.removeFromTop (timeSourceValueHeight);
    source.removeFromTop (toggleGap);
    l.useHostToggle = source.removeFromTop (toggleHeight);

    auto manual = l.manualBpmPanelArea.reduced (panelInsetX, panelInsetY);
    l.manualBpmTitle = manual.removeFromTop (manualTitleHeight);
    // The slider is centred in what the title leaves: 69 pixels give a gap of 17, and 45 give 5.
    manual.removeFromTop (juce::jmax (minimumSliderTopGap, (manual.getHeight() - sliderHeight) / 2));
    l.manualBpmSlider = manual.removeFromTop (sliderHeight);

    // Where the slider puts its text box: on the right, centred vertically.
    const auto boxWidth = juce::jmin (sliderTextBoxWidth, l.manualBpmSlider.getWidth());
    const auto boxHeight = juce::jmin (sliderTextBoxHeight, l.manualBpmSlider.getHeight());
    // The 28 high box starts 3 below the top of a 34 high slider. The limits above keep it inside
    // a slider smaller than the box.
    l.manualBpmTextBox = { l.manualBpmSlider.getRight() - boxWidth, l.manualBpmSlider.getY() + (l.manualBpmSlider.getHeight() - boxHeight) / 2, boxWidth, boxHeight };

    l.copyButton = l.copyPanelArea.reduced (copyButtonInsetX, band.copyButtonInset);
    l.table = l.tablePanelArea.reduced (tableInset);

    auto footerRow = l.footerArea;
    l.maker = footerRow.removeFromLeft (makerWidth);
    l.version = footerRow.removeFromRight (versionWidth);
    l.status = footerRow;

    l.timing = timingTable (l.table);
    l.noteChart = noteChartTable (l.table);

    // Starts past the first column, which has no hover region; hence the i + 1 in the loop.
    auto x = l.table.getX() + l.timing.columnWidths.front();

    for (size_t i = 0; i < l.headerRegions.size(); ++i)
    {
        const auto columnWidth = l.timing.columnWidths[i + 1];
        l.headerRegions[i] = { x, l.table.getY(), columnWidth, headerHeight };
        x += columnWidth;
    }

    return l;
}

// Row counts from 0 and columnId from 1, and the id must not exceed the number of widths.
// Scrolling is not taken into account. With widths 160 and 273 and rows of 42, row 1 in column 2
// lies 297 right of and 102 below the table's corner.
juce::Point<int> EditorLayout::cellCentre (juce::Rectangle<int> tableBounds, const Table& table, int row, int columnId)
{
    auto x = tableBounds.getX() + tableInset;

    for (int id = 1; id < columnId; ++id)
        x += table.columnWidths[static_cast<size_t> (id - 1)];

    x += table.columnWidths[static_cast<size_t> (columnId - 1)] / 2;
    const auto y = tableBounds.getY() + tableInset + headerHeight + row * table.rowHeight + table.rowHeight / 2;
    return { x, y };
}

juce::Rectangle<int> EditorLayout::tooltipBubble (juce::Rectangle<int> region, int textLength, juce::Rectangle<int> tablePanel, int editorWidth, int editorHeight)
{
    // The width is estimated from the number of characters, not measured: 20 characters give 174,
    // 10 would give 104 and are raised to 170, and 50 would give 384 and are cut to 340.
    const auto width = juce::jlimit (minimumBubbleWidth, maximumBubbleWidth, bubbleCharacterWidth * textLength + bubblePadding);

    auto x = region.getX() + region.getWidth() / 2 - width / 2;
    // In an editor 1180 wide, a bubble of 174 can start at 998 at most, which leaves the margin of
    // 8 on its right.
    x = limitFromBelowFirst (x, bubbleMargin, bubbleMargin + juce::jmax (0, editorWidth - 2 * bubbleMargin) - width);

    const auto reach = bubbleOffset + bubbleHeight;
    const auto fitsBelow = region.getBottom() + reach <= tablePanel.getBottom() - bubbleClearance;
    // Both placements leave the same gap of 3 to the header cell, as reach is the gap plus the
    // bubble's height.
    auto y = fitsBelow ? region.getBottom() + bubbleOffset : region.getY() - reach;
    y = limitFromBelowFirst (y, bubbleMargin, bubbleMargin + juce::jmax (0, editorHeight - 2 * bubbleMargin) - bubbleHeight);

    return { x, y, width, bubbleHeight };
}
