/*
 * Paints the note chart, one row for each of the numNotes notes, and copies a cell's text when it
 * is clicked. Row backgrounds are built in layers, so the order of fills matters: the stripe, a
 * tint for sharps, the selection and last the rule. Painting and clicking look a cell up by the
 * same row and column mapping, so the clipboard gets the string on show.
 */
#include "editor/NoteChartTableModel.h"

#include "core/NoteChart.h"
#include "editor/EmbeddedTypefaces.h"
#include "editor/Palette.h"
#include "editor/TableColumns.h"
#include "editor/TableDrawing.h"

namespace
{
using NoteChart::numNotes;

// Alpha 5 of 255 is about 2 %, so the stripe beneath still shows through.
const juce::Colour sharpRowTint { Palette::violet.withAlpha (static_cast<juce::uint8> (5)) };

// The row must already be in range: the index is not checked here, and the cast would turn a
// negative row into a huge one.
bool isSharpRow (int rowNumber)
{
    return noteNames()[static_cast<size_t> (rowNumber)].containsChar ('#');
}

TableDrawing::CellStyle styleFor (int columnId)
{
    constexpr int verticalInset = 3;

    if (columnId == NoteChartColumns::noteName)
        return { Palette::mint.withAlpha (static_cast<juce::uint8> (240)),
                 makeDefaultFont (15.5f, juce::Font::bold),
                 12,
                 verticalInset,
                 1 };

    return { TableDrawing::cellText.interpolatedWith (Palette::amber, 0.055f),
             makeDefaultFont (13.6f, juce::Font::plain),
             5,
             verticalInset,
             1 };
}
}

int NoteChartTableModel::getNumRows()
{
    return numNotes;
}

void NoteChartTableModel::paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected)
{
    TableDrawing::fillStripe (g, rowNumber, width, height);

    if (juce::isPositiveAndBelow (rowNumber, numNotes) && isSharpRow (rowNumber))
    {
        g.setColour (sharpRowTint);
        g.fillRect (0, 0, width, height);
    }

    if (rowIsSelected)
        TableDrawing::fillSelection (g, width, height);

    TableDrawing::drawBottomRule (g, width, height);
}

void NoteChartTableModel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    // The framework may ask for rows past the last one; those stay blank.
    if (! juce::isPositiveAndBelow (rowNumber, numNotes))
        return;

    TableDrawing::drawCell (g, noteChartField (rowNumber, TableColumns::noteChartField (columnId)), styleFor (columnId), width, height);
}

void NoteChartTableModel::cellClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    const auto text = noteChartField (rowNumber, TableColumns::noteChartField (columnId));

    // An empty field leaves the clipboard as it was.
    if (text.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (text);
}
