/*
 * Builds the column tables for the timing table and the note chart, each once on its first use,
 * and answers which colour a title takes. The timing columns are a fixed list, while the note
 * chart's are generated from the octave count. Both tables are handed out by reference and keep
 * their order, which is the order of the header.
 */
#include "editor/TableColumns.h"

#include "core/NoteChart.h"
#include "editor/Palette.h"

namespace TimingColumns
{
const std::array<TableColumn, 5>& all()
{
    // Each entry gives id, title, title colour, then the starting, minimum and maximum widths.
    static const std::array<TableColumn, 5> columns { {
        { noteValue, "NOTE VALUE", Palette::ice, 180, 120, 320 },
        { normal, "NORMAL", Palette::mint, 300, 180, 500 },
        { dotted, "DOTTED", Palette::amber, 300, 180, 500 },
        { triplet, "TRIPLET", Palette::violet, 300, 180, 500 },
        { seconds, "SECONDS", Palette::mint, 170, 110, 260 },
    } };

    return columns;
}

juce::Colour titleColourFor (int columnId)
{
    for (const auto& column : all())
        if (column.id == columnId)
            return column.titleColour;

    return Palette::ice;
}
}

namespace NoteChartColumns
{
juce::Colour octaveTitleColour() { return Palette::amber; }

const std::array<TableColumn, NoteChart::numOctaves + 1>& all()
{
    static const auto columns = [] {
        std::array<TableColumn, NoteChart::numOctaves + 1> result;
        result[0] = { NoteChart::nameColumnId, NoteChart::nameColumnTitle, Palette::ice, 90, 70, 130 };

        // Slot 0 holds the note names, so octave 0 goes into slot 1 and the last octave fills the
        // last slot.
        for (int octave = 0; octave < NoteChart::numOctaves; ++octave)
            result[static_cast<size_t> (octave + 1)] = { NoteChart::octaveColumnId (octave), NoteChart::octaveColumnTitle (octave), octaveTitleColour(), 100, 70, 150 };

        return result;
    }();

    return columns;
}

// Matched without the space, as any title that starts with the word.
bool isOctaveTitle (const juce::String& title) { return title.startsWith (juce::String (NoteChart::octaveTitlePrefix).trimEnd()); }
}
