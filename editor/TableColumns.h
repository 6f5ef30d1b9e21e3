#pragma once

#include "core/NoteChart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Each table's columns, defined once: the editor builds its headers from these, the models and the
// header drawing read their ids and colours, and the layout fills their widths in this order.
struct TableColumn
{
    int id;
    juce::String title;
    juce::Colour titleColour;
    int width, minimumWidth, maximumWidth;
};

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

const std::array<TableColumn, 5>& all();

// Ice for an id no timing column has.
juce::Colour titleColourFor (int columnId);
}

namespace NoteChartColumns
{
// The note names, then one column per octave.
const std::array<TableColumn, NoteChart::numOctaves + 1>& all();

// Every octave column has the same title colour.
juce::Colour octaveTitleColour();
bool isOctaveTitle (const juce::String& title);
}

// Appends the columns in order and lets the header stretch them to fit.
template <size_t numColumns>
void addColumns (juce::TableHeaderComponent& header, const std::array<TableColumn, numColumns>& columns)
{
    for (const auto& column : columns)
        header.addColumn (column.title, column.id, column.width, column.minimumWidth, column.maximumWidth);

    header.setStretchToFitActive (true);
}
