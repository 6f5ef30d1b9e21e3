/*
 * Turns a tempo into rows of text and serves them to the table for drawing, measuring and copying.
 * Until a first tempo is set there are no rows. Painting, text bounds and clicks take a cell's
 * text from one helper, and painting and bounds share its style too, so the measured area follows
 * what is drawn. Nothing here tells the table that its rows changed: the caller acts on the result
 * of setBpm.
 */
#include "editor/TimingTableModel.h"

#include "editor/EmbeddedTypefaces.h"
#include "editor/Palette.h"
#include "editor/TableColumns.h"
#include "editor/TableDrawing.h"

namespace
{
constexpr double bpmTolerance = 0.001;

TableDrawing::CellStyle makeStyle (int columnId)
{
    const auto cellText = TableDrawing::cellText;

    const auto valueFont = makeDefaultFont (15.0f, juce::Font::plain);
    constexpr int valueInset = 10;
    constexpr int verticalInset = 4;

    // The value columns end with changesOften set, so their texts bypass the framework's text
    // cache, and each tints the cell colour 6 to 8 percent towards an accent. The note value
    // column leaves it off and may wrap onto two lines.
    switch (columnId)
    {
        case TimingColumns::noteValue:
            return { cellText, makeDefaultFont (15.5f, juce::Font::bold), 12, verticalInset, 2 };
        case TimingColumns::normal:
            return { cellText.interpolatedWith (Palette::cyan, 0.07f), valueFont, valueInset, verticalInset, 1, true };
        case TimingColumns::dotted:
            return { cellText.interpolatedWith (Palette::amber, 0.06f), valueFont, valueInset, verticalInset, 1, true };
        case TimingColumns::triplet:
            return { cellText.interpolatedWith (Palette::violet, 0.07f), valueFont, valueInset, verticalInset, 1, true };
        case TimingColumns::seconds:
            return { cellText.interpolatedWith (Palette::mint, 0.08f), valueFont, valueInset, verticalInset, 1, true };
        default:
            return { cellText, valueFont, valueInset, verticalInset, 1 };
    }
}

// The label's second line is drawn and copied on the same line.
juce::String textOf (const TimingRow& row, int columnId)
{
    switch (columnId)
    {
        case TimingColumns::noteValue:
            return row.label.replace ("\n", " ");
        case TimingColumns::normal:
            return row.normal;
        case TimingColumns::dotted:
            return row.dotted;
        case TimingColumns::triplet:
            return row.triplet;
        case TimingColumns::seconds:
            return row.seconds;
        default:
            return {};
    }
}
}

// Index 0 holds the style of any other column.
const TableDrawing::CellStyle& TimingTableModel::styleFor (int columnId) const
{
    // The order here must follow the column ids, since an id is used directly as the index: 3
    // picks the dotted style, while 6 or -1 falls back to slot 0.
    if (! styles.has_value())
        styles = std::array<TableDrawing::CellStyle, 6> { makeStyle (0), makeStyle (TimingColumns::noteValue), makeStyle (TimingColumns::normal), makeStyle (TimingColumns::dotted), makeStyle (TimingColumns::triplet), makeStyle (TimingColumns::seconds) };

    return (*styles)[juce::isPositiveAndBelow (columnId, static_cast<int> (styles->size())) ? static_cast<size_t> (columnId) : 0];
}

bool TimingTableModel::setBpm (double bpm)
{
    // Compared with the last tempo that built rows, not the last one passed in, so slow drift
    // still counts: after 120, 120.0006 is ignored but 120.0012 rebuilds. The initial -1 lets a
    // first tempo such as 120 through.
    if (std::abs (bpm - lastBpm) <= bpmTolerance)
        return false;

    lastBpm = bpm;
    rows = makeTimingRows (bpm);
    return true;
}

int TimingTableModel::getNumRows()
{
    return static_cast<int> (rows.size());
}

void TimingTableModel::paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected)
{
    TableDrawing::fillStripe (g, rowNumber, width, height);

    // The wash is translucent and needs the stripe beneath it; the rule comes last so that neither
    // covers it.
    if (rowIsSelected)
        TableDrawing::fillSelection (g, width, height);

    TableDrawing::drawBottomRule (g, width, height);
}

void TimingTableModel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (rowNumber, getNumRows()))
        return;

    TableDrawing::drawCell (g, textOf (rows[static_cast<size_t> (rowNumber)], columnId), styleFor (columnId), width, height);
}

juce::Rectangle<int> TimingTableModel::getTextBounds (int rowNumber, int columnId, int width, int height) const
{
    if (! juce::isPositiveAndBelow (rowNumber, static_cast<int> (rows.size())))
        return {};

    return TableDrawing::textBounds (textOf (rows[static_cast<size_t> (rowNumber)], columnId), styleFor (columnId), width, height);
}

void TimingTableModel::cellClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (rowNumber, getNumRows()))
        return;

    const auto cell = textOf (rows[static_cast<size_t> (rowNumber)], columnId);

    // A value cell copies its first number alone: the milliseconds, or the seconds.
    const auto text = columnId == TimingColumns::noteValue ? cell : cell.upToFirstOccurrenceOf (" ", false, false);

    // A text without a space is copied whole, and an unknown column's empty text leaves the
    // clipboard as it was.
    if (text.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (text);
}
