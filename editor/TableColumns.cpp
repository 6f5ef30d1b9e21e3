/*
 * Keeps both tables' column definitions in static arrays, each built on its first call, and
 * answers questions about a column from its id alone. The lookup hands out pointers into those
 * arrays, so callers neither own nor free them. It searches the timing table first, so the two id
 * ranges must stay apart.
 */
#include "editor/TableColumns.h"

#include "editor/Palette.h"

const std::array<TableColumns::Column, 5>& TableColumns::timing()
{
    using namespace TimingColumns;

    static const std::array<Column, 5> columns { {
        { noteValue, "NOTE VALUE", Palette::ice, 180, 120, 320 },
        { normal, "NORMAL", Palette::mint, 300, 180, 500 },
        { dotted, "DOTTED", Palette::amber, 300, 180, 500 },
        { triplet, "TRIPLET", Palette::violet, 300, 180, 500 },
        { seconds, "SECONDS", Palette::mint, 170, 110, 260 },
    } };

    return columns;
}

const std::array<TableColumns::Column, NoteChart::numOctaves + 1>& TableColumns::noteChart()
{
    static const auto columns = [] {
        std::array<Column, NoteChart::numOctaves + 1> result;
        result[0] = { NoteChartColumns::noteName, NoteChart::nameTitle, Palette::ice, 90, 70, 130 };

        // Octave 0 lands in slot 1 with id 102, because slot 0 holds the name column.
        for (int octave = 0; octave < NoteChart::numOctaves; ++octave)
            result[static_cast<size_t> (octave + 1)] = { NoteChartColumns::firstOctave + octave, noteChartOctaveTitle (octave), Palette::amber, 100, 70, 150 };

        return result;
    }();

    return columns;
}

const TableColumns::Column* TableColumns::find (int columnId)
{
    for (const auto& column : timing())
        if (column.id == columnId)
            return &column;

    for (const auto& column : noteChart())
        if (column.id == columnId)
            return &column;

    return nullptr;
}

bool TableColumns::isFirst (int columnId)
{
    return columnId == TimingColumns::noteValue || columnId == NoteChartColumns::noteName;
}

int TableColumns::noteChartField (int columnId)
{
    // Ids run on from noteName: 101 gives field 0 and 102 gives field 1, while a timing id such as
    // 3 gives -98 and so returns -1.
    const auto field = columnId - NoteChartColumns::noteName;
    return juce::isPositiveAndBelow (field, NoteChart::numOctaves + 1) ? field : -1;
}
