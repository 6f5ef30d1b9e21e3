#pragma once

#include "core/NoteChart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The timing table's column ids.
namespace TimingColumns
{
enum Id : int
{
    noteValue = 1,
    normal,
    dotted,
    triplet,
    seconds
};
}

// The note chart's column ids: the note name, then one per octave from 0. They start past the timing
// table's, so an id alone names one column of one table.
namespace NoteChartColumns
{
enum Id : int
{
    noteName = 101,
    firstOctave
};
}

// Each table's columns, defined once: the editor builds its headers from these, the models and the
// header drawing read their ids and colours, and the layout fills their widths in this order.
struct TableColumns
{
    struct Column
    {
        int id;
        juce::String title;
        juce::Colour titleColour;
        int width, minimumWidth, maximumWidth;
    };

    static const std::array<Column, 5>& timing();
    static const std::array<Column, NoteChart::numOctaves + 1>& noteChart();

    // The column of either table with this id; null for none.
    static const Column* find (int columnId);

    // A table's first column, whose title sits at the left; the others' are centred over an accent.
    static bool isFirst (int columnId);

    // Which of the chart's text fields a note chart column shows (0 the note's name, 1 + n octave n),
    // or -1 for an id no note chart column has.
    static int noteChartField (int columnId);

    // Appends the columns in order and lets the header stretch them to fit.
    template <size_t numColumns>
    static void addTo (juce::TableHeaderComponent& header, const std::array<Column, numColumns>& columns)
    {
        for (const auto& column : columns)
            header.addColumn (column.title, column.id, column.width, column.minimumWidth, column.maximumWidth);

        header.setStretchToFitActive (true);
    }
};
