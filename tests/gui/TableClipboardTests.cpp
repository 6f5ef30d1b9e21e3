/*
 * Checks that clicking a cell of the timing table or the note chart copies its text to the system
 * clipboard, and that clicks outside the cells copy nothing. Each case puts a sentinel on the
 * clipboard, calls the model's cellClicked directly and looks at what the clipboard holds
 * afterwards. The text is also read through xclip, a separate process, because a read from within
 * the program does not prove that other programs get it.
 */
#include "editor/NoteChartTableModel.h"
#include "editor/TableColumns.h"
#include "editor/TimingTableModel.h"
#include "support/MessageLoop.h"
#include "support/MouseHelpers.h"

#include <gtest/gtest.h>

namespace
{
const juce::String sentinel { "orbivex clipboard sentinel" };

// Reads the CLIPBOARD selection from another X client, which our message loop must answer.
juce::String readWithXclip()
{
    juce::ChildProcess xclip;

    // The messages in angle brackets match no expected text, so a failure to run xclip fails the
    // comparison and states its reason.
    if (! xclip.start (juce::StringArray { "xclip", "-selection", "clipboard", "-o" }, juce::ChildProcess::wantStdOut))
        return "<xclip did not start; scripts/install-deps.sh installs it>";

    // Blocking here instead of pumping would leave xclip waiting for an answer that this same
    // thread has to give.
    if (! pumpUntil ([&] { return ! xclip.isRunning(); }, 5000))
    {
        xclip.kill();
        return "<xclip timed out>";
    }

    // Read only after the exit, which suits short texts; one larger than the pipe's buffer would
    // keep xclip from ending.
    return xclip.readAllProcessOutput();
}

struct TableClipboard : ::testing::Test
{
    TableClipboard()
    {
        // At 120 BPM a quarter note lasts 60000 / 120 = 500 ms, the base of the expected timing
        // values.
        timing.setBpm (120.0);
    }

    // Clicks one cell after putting the sentinel on the clipboard; returns what the clipboard then holds.
    juce::String clipboardAfterClicking (juce::TableListBoxModel& model, int row, int columnId)
    {
        juce::SystemClipboard::copyTextToClipboard (sentinel);
        pumpMessages (10);

        // The table has no model set; it only supplies the component that a mouse event needs.
        const auto click = makeMouseEvent (table, {}, leftButton);
        model.cellClicked (row, columnId, click);
        pumpMessages (10);

        return juce::SystemClipboard::getTextFromClipboard();
    }

    TimingTableModel timing;
    NoteChartTableModel chart;
    juce::TableListBox table;
};

struct ClickCase
{
    const char* what;
    bool noteChart;
    int row;
    int columnId;
    // Null where the sentinel is expected to stay.
    const char* copied;
};

TEST_F (TableClipboard, ClickingACellCopiesItsValue)
{
    // Each timing row halves the one before: row 0 is 2000 ms and row 9 is 2000 / 512 = 3.906 ms,
    // whose triplet is two thirds of that, 2.60. Chart rows count semitones from C, so A is row 9.
    const ClickCase cases[] = {
        { "1/4 normal: milliseconds alone", false, 2, 2, "500.00" },
        { "1/4 dotted", false, 2, 3, "750.00" },
        { "1/4 triplet", false, 2, 4, "333.33" },
        { "1/4 seconds: the number alone", false, 2, 5, "0.5000" },
        { "1/4 label, line break as a space", false, 2, 1, "1/4 (1 Beat)" },
        { "1/1 label", false, 0, 1, "1/1 (1 Bar)" },
        { "1/512 label has one line", false, 9, 1, "1/512" },
        { "1/512 triplet", false, 9, 4, "2.60" },
        { "chart C#", true, 1, NoteChartColumns::noteName, "C#" },
        { "chart B", true, 11, NoteChartColumns::noteName, "B" },
        { "chart C0", true, 0, NoteChartColumns::firstOctave, "16.35" },
        { "chart A4", true, 9, NoteChartColumns::firstOctave + 4, "440.00" },
        { "chart B8", true, 11, NoteChartColumns::firstOctave + 8, "7902.13" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cast gives both branches the base type, as the two model classes differ.
        juce::TableListBoxModel& model = c.noteChart ? static_cast<juce::TableListBoxModel&> (chart) : timing;

        EXPECT_EQ (clipboardAfterClicking (model, c.row, c.columnId), c.copied);
        EXPECT_EQ (readWithXclip(), c.copied) << "as another program reads it";
    }
}

TEST_F (TableClipboard, ClicksOutsideTheCellsLeaveTheClipboardAlone)
{
    const ClickCase cases[] = {
        { "timing row past the end", false, 10, 2, nullptr },
        { "timing negative row", false, -1, 1, nullptr },
        { "timing column 0", false, 0, 0, nullptr },
        { "timing column 6", false, 0, 6, nullptr },
        { "chart row 12", true, 12, NoteChartColumns::noteName, nullptr },
        { "chart negative row", true, -1, NoteChartColumns::firstOctave, nullptr },
        { "chart column 0", true, 0, 0, nullptr },
        { "chart given a timing column", true, 0, TimingColumns::normal, nullptr },
        { "chart column past the last octave", true, 0, NoteChartColumns::firstOctave + NoteChart::numOctaves, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TableListBoxModel& model = c.noteChart ? static_cast<juce::TableListBoxModel&> (chart) : timing;

        EXPECT_EQ (clipboardAfterClicking (model, c.row, c.columnId), sentinel);
    }

    // A model without rows yet copies nothing either.
    TimingTableModel empty;
    // Row 0, column 2 is a valid cell once a tempo is set; here no setBpm call has been made.
    EXPECT_EQ (clipboardAfterClicking (empty, 0, 2), sentinel);
    EXPECT_EQ (readWithXclip(), sentinel);
}
}
