/*
 * Checks the note chart from its parts up: note names, frequencies, single cells looked up by row
 * and field, then the whole tab-separated text. The last test splits that text back into cells and
 * compares them with noteChartField, so the copied chart and the cell lookup can't drift apart.
 */
#include "core/NoteChart.h"

#include <gtest/gtest.h>

namespace
{
// Gets the count from how much shorter the text is once the character is removed. removeCharacters
// takes a set of characters, so a longer argument would count each of its characters, not the
// whole string.
int countOf (const juce::String& text, const char* character)
{
    return text.length() - text.removeCharacters (character).length();
}

TEST (NoteChart, NamesAreSharpsStartingAtC)
{
    const char* expected[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto& names = noteNames();

    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ (names[i], expected[i]) << "index " << i;
}

TEST (NoteChart, FrequenciesAreEqualTemperedAroundA440)
{
    struct Case
    {
        int noteIndex;
        int octave;
        double hz;
    };

    // Whole octaves away from A4 are exact powers of two.
    const Case cases[] = {
        { 9, 4, 440.0 },
        { 9, 0, 27.5 },
        { 9, 8, 7040.0 },
        { 0, 4, 261.6255653005986 },
        { 0, 0, 16.351597831287414 },
        { 11, 8, 7902.132820097988 },
    };

    // Counted in semitones from A4: C4 is nine below, so 440 * 2^(-9/12) = 261.6256. The
    // comparison allows a few units in the last place.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (noteFrequency (c.noteIndex, c.octave), c.hz) << "note " << c.noteIndex << ", octave " << c.octave;
}

TEST (NoteChart, FieldTextsByRowAndField)
{
    struct Case
    {
        int row;
        int field;
        const char* text;
    };

    // Field 0 is the note name and field n is octave n - 1, so { 9, 5 } is A4. A row outside 0 to
    // 11 or a field outside 0 to 9 gives empty text.
    const Case cases[] = {
        { 9, 5, "440.00" },
        { 0, 5, "261.63" },
        { 9, 1, "27.50" },
        { 0, 1, "16.35" },
        { 11, 9, "7902.13" },
        { 0, 9, "4186.01" },
        { 11, 1, "30.87" },
        { 0, 0, "C" },
        { 1, 0, "C#" },
        { 11, 0, "B" },
        { 12, 0, "" },
        { -1, 1, "" },
        { -1, 0, "" },
        { 0, -1, "" },
        { 0, 10, "" },
        { 0, -2, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (noteChartField (c.row, c.field), c.text) << "row " << c.row << ", field " << c.field;
}

TEST (NoteChart, ChartTextHasTitleHeaderAndTwelveNoteLines)
{
    const auto text = noteChartText();

    EXPECT_EQ (countOf (text, "\n"), 16);
    EXPECT_EQ (countOf (text, "\r"), 0);
    EXPECT_TRUE (text.endsWithChar ('\n'));

    // Only the final newline is cut, so that it doesn't add an empty line to the 16.
    const auto lines = juce::StringArray::fromLines (text.upToLastOccurrenceOf ("\n", false, false));
    ASSERT_EQ (lines.size(), 16);
    EXPECT_EQ (lines[0], "Orbivex - Note Frequency Chart");
    EXPECT_EQ (lines[1], "A4 = 440 Hz");
    EXPECT_EQ (lines[2], "");
    EXPECT_EQ (lines[3], "NOTE\tOCTAVE 0\tOCTAVE 1\tOCTAVE 2\tOCTAVE 3\tOCTAVE 4\tOCTAVE 5\tOCTAVE 6\tOCTAVE 7\tOCTAVE 8");
    EXPECT_EQ (lines[4], "C\t16.35\t32.70\t65.41\t130.81\t261.63\t523.25\t1046.50\t2093.00\t4186.01");
    EXPECT_EQ (lines[13], "A\t27.50\t55.00\t110.00\t220.00\t440.00\t880.00\t1760.00\t3520.00\t7040.00");
    EXPECT_EQ (lines[15], "B\t30.87\t61.74\t123.47\t246.94\t493.88\t987.77\t1975.53\t3951.07\t7902.13");

    // From the header on, nine tabs separate ten fields, with none at the end.
    for (int i = 3; i < lines.size(); ++i)
    {
        SCOPED_TRACE (lines[i]);
        EXPECT_EQ (countOf (lines[i], "\t"), 9);
        EXPECT_FALSE (lines[i].endsWithChar ('\t'));
    }

    // Each note line carries the same texts the chart cells show.
    for (int row = 0; row < 12; ++row)
    {
        const auto fields = juce::StringArray::fromTokens (lines[4 + row], "\t", {});
        ASSERT_EQ (fields.size(), 10);

        for (int field = 0; field < 10; ++field)
            EXPECT_EQ (fields[field], noteChartField (row, field)) << "row " << row << ", field " << field;
    }
}
}
