/*
 * Checks the note lengths computed for a tempo, first as rows of formatted strings and then as the
 * complete tab-separated table. makeTimingRows is compared with worked values and with its own
 * result at the 1 BPM floor, formatTimingCell is called directly, and timingTableText is compared
 * in full at 120 BPM and by its structure at other tempos. Since everything is compared as text,
 * rounding is part of what is tested.
 */
#include "core/TimingCalculator.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct RowCase
{
    double bpm;
    // Position in the returned rows, running from the whole note at 0 to 1/512 at 9.
    size_t index;
    const char* label;
    const char* normal;
    const char* dotted;
    const char* triplet;
    const char* seconds;
};

// Comparing field by field makes a failure name the column that differs.
void expectRow (const TimingRow& row, const TimingRow& expected)
{
    EXPECT_EQ (row.label, expected.label);
    EXPECT_EQ (row.normal, expected.normal);
    EXPECT_EQ (row.dotted, expected.dotted);
    EXPECT_EQ (row.triplet, expected.triplet);
    EXPECT_EQ (row.seconds, expected.seconds);
}

int countOf (const juce::String& text, const char* character)
{
    // removeCharacters treats its argument as a set, so the count is right for one character at a
    // time; a longer string would count any of its characters.
    return text.length() - text.removeCharacters (character).length();
}

// At 120 BPM a beat is 60000 / 120 = 500 ms. Dotted is 1.5 times that, 750 ms, the triplet two
// thirds, 333.33 ms, and the rate 1000 / ms, 2.00 Hz. Ties affect seconds as well: 0.03125 becomes
// 0.0312.
TEST (TimingCalculator, RowsMatchTheWorkedValues)
{
    // 15.625 and 46.875 are exact binary ties: they round to the even last digit.
    const RowCase cases[] = {
        { 120.0, 0, "1/1\n(1 Bar)", "2000.00 ms / 0.50 Hz", "3000.00 ms / 0.33 Hz", "1333.33 ms / 0.75 Hz", "2.0000 s" },
        { 120.0, 1, "1/2\n(2 Beats)", "1000.00 ms / 1.00 Hz", "1500.00 ms / 0.67 Hz", "666.67 ms / 1.50 Hz", "1.0000 s" },
        { 120.0, 2, "1/4\n(1 Beat)", "500.00 ms / 2.00 Hz", "750.00 ms / 1.33 Hz", "333.33 ms / 3.00 Hz", "0.5000 s" },
        { 120.0, 3, "1/8", "250.00 ms / 4.00 Hz", "375.00 ms / 2.67 Hz", "166.67 ms / 6.00 Hz", "0.2500 s" },
        { 120.0, 4, "1/16", "125.00 ms / 8.00 Hz", "187.50 ms / 5.33 Hz", "83.33 ms / 12.00 Hz", "0.1250 s" },
        { 120.0, 5, "1/32", "62.50 ms / 16.00 Hz", "93.75 ms / 10.67 Hz", "41.67 ms / 24.00 Hz", "0.0625 s" },
        { 120.0, 6, "1/64", "31.25 ms / 32.00 Hz", "46.88 ms / 21.33 Hz", "20.83 ms / 48.00 Hz", "0.0312 s" },
        { 120.0, 7, "1/128", "15.62 ms / 64.00 Hz", "23.44 ms / 42.67 Hz", "10.42 ms / 96.00 Hz", "0.0156 s" },
        { 120.0, 8, "1/256", "7.81 ms / 128.00 Hz", "11.72 ms / 85.33 Hz", "5.21 ms / 192.00 Hz", "0.0078 s" },
        { 120.0, 9, "1/512", "3.91 ms / 256.00 Hz", "5.86 ms / 170.67 Hz", "2.60 ms / 384.00 Hz", "0.0039 s" },
        { 300.0, 0, "1/1\n(1 Bar)", "800.00 ms / 1.25 Hz", "1200.00 ms / 0.83 Hz", "533.33 ms / 1.88 Hz", "0.8000 s" },
        { 20.0, 2, "1/4\n(1 Beat)", "3000.00 ms / 0.33 Hz", "4500.00 ms / 0.22 Hz", "2000.00 ms / 0.50 Hz", "3.0000 s" },
        // The triplet rate lands just above 0.575 only when the triplet is ms * 0.666..., not ms / 1.5.
        { 23.0, 2, "1/4\n(1 Beat)", "2608.70 ms / 0.38 Hz", "3913.04 ms / 0.26 Hz", "1739.13 ms / 0.58 Hz", "2.6087 s" },
        { 1.0, 0, "1/1\n(1 Bar)", "240000.00 ms / 0.00 Hz", "360000.00 ms / 0.00 Hz", "160000.00 ms / 0.01 Hz", "240.0000 s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " BPM, row " + juce::String (c.index));
        const auto rows = makeTimingRows (c.bpm);
        // The size is settled before c.index is used on the rows.
        ASSERT_EQ (rows.size(), noteDivisions.size());
        expectRow (rows[c.index], { c.label, c.normal, c.dotted, c.triplet, c.seconds });
    }
}

TEST (TimingCalculator, TemposBelowOneAndNotANumberGiveTheRowsOfOneBpm)
{
    const auto reference = makeTimingRows (1.0);
    ASSERT_EQ (reference.size(), 10u);

    // NaN needs its own entry because comparisons such as bpm < 1 are false for it, so a floor
    // written that way would let it through.
    const double floored[] = { 0.999, 0.5, 0.0, -0.0, -120.0, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };

    for (const auto bpm : floored)
    {
        SCOPED_TRACE (juce::String (bpm) + " BPM");
        const auto rows = makeTimingRows (bpm);
        ASSERT_EQ (rows.size(), reference.size());

        for (size_t i = 0; i < rows.size(); ++i)
        {
            SCOPED_TRACE ("row " + juce::String (i));
            expectRow (rows[i], reference[i]);
        }
    }

    // Just above the floor is a tempo of its own.
    EXPECT_NE (makeTimingRows (1.01)[0].normal, reference[0].normal);
}

TEST (TimingCalculator, FormatsACellAsMillisecondsAndHertz)
{
    EXPECT_EQ (formatTimingCell (500.0, 2.0), "500.00 ms / 2.00 Hz");
    EXPECT_EQ (formatTimingCell (1234567.891, 0.004), "1234567.89 ms / 0.00 Hz");
    // The double nearest 0.005 lies slightly above it, so this is no tie and rounds up to 0.01.
    EXPECT_EQ (formatTimingCell (0.005, 200000.0), "0.01 ms / 200000.00 Hz");
}

TEST (TimingCalculator, TableTextAt120BpmIsTheReference)
{
    // The line break inside the first three labels becomes a space here, since a break would split
    // a row over two lines.
    const juce::String expected =
        "Orbivex - Zarnith Audio\n"
        "BPM: 120.00\n"
        "\n"
        "NOTE\tNORMAL\tDOTTED\tTRIPLET\tSECONDS\n"
        "1/1 (1 Bar)\t2000.00 ms / 0.50 Hz\t3000.00 ms / 0.33 Hz\t1333.33 ms / 0.75 Hz\t2.0000 s\n"
        "1/2 (2 Beats)\t1000.00 ms / 1.00 Hz\t1500.00 ms / 0.67 Hz\t666.67 ms / 1.50 Hz\t1.0000 s\n"
        "1/4 (1 Beat)\t500.00 ms / 2.00 Hz\t750.00 ms / 1.33 Hz\t333.33 ms / 3.00 Hz\t0.5000 s\n"
        "1/8\t250.00 ms / 4.00 Hz\t375.00 ms / 2.67 Hz\t166.67 ms / 6.00 Hz\t0.2500 s\n"
        "1/16\t125.00 ms / 8.00 Hz\t187.50 ms / 5.33 Hz\t83.33 ms / 12.00 Hz\t0.1250 s\n"
        "1/32\t62.50 ms / 16.00 Hz\t93.75 ms / 10.67 Hz\t41.67 ms / 24.00 Hz\t0.0625 s\n"
        "1/64\t31.25 ms / 32.00 Hz\t46.88 ms / 21.33 Hz\t20.83 ms / 48.00 Hz\t0.0312 s\n"
        "1/128\t15.62 ms / 64.00 Hz\t23.44 ms / 42.67 Hz\t10.42 ms / 96.00 Hz\t0.0156 s\n"
        "1/256\t7.81 ms / 128.00 Hz\t11.72 ms / 85.33 Hz\t5.21 ms / 192.00 Hz\t0.0078 s\n"
        "1/512\t3.91 ms / 256.00 Hz\t5.86 ms / 170.67 Hz\t2.60 ms / 384.00 Hz\t0.0039 s\n";

    EXPECT_EQ (timingTableText (120.0), expected);
}

TEST (TimingCalculator, TableTextHasFiveFieldsPerLineAndNoCarriageReturn)
{
    const double tempos[] = { 120.0, 300.0, 23.0, 0.5, -5.0 };

    for (const auto bpm : tempos)
    {
        SCOPED_TRACE (juce::String (bpm) + " BPM");
        const auto text = timingTableText (bpm);

        // Four lines come before the rows (title, tempo, blank, headings) and ten rows follow,
        // making 14. The headings and the rows hold four tabs each, 11 times 4 making 44.
        EXPECT_EQ (countOf (text, "\n"), 14);
        EXPECT_EQ (countOf (text, "\t"), 44);
        EXPECT_EQ (countOf (text, "\r"), 0);
        EXPECT_TRUE (text.endsWithChar ('\n'));

        // The last newline is cut off first, as splitting would otherwise add an empty fifteenth
        // line.
        const auto lines = juce::StringArray::fromLines (text.upToLastOccurrenceOf ("\n", false, false));
        ASSERT_EQ (lines.size(), 14);
        EXPECT_EQ (lines[0], "Orbivex - Zarnith Audio");
        EXPECT_EQ (lines[1], "BPM: " + juce::String (bpm, 2));
        EXPECT_EQ (lines[2], "");

        for (int i = 3; i < lines.size(); ++i)
        {
            SCOPED_TRACE (lines[i]);
            EXPECT_EQ (countOf (lines[i], "\t"), 4);
            // Four tabs with none at the end mean five fields, the last one not empty.
            EXPECT_FALSE (lines[i].endsWithChar ('\t'));
        }
    }
}

TEST (TimingCalculator, TableTextPrintsTheTempoUnfloored)
{
    // Only the rows take the 1 BPM floor; the tempo line shows what was asked for.
    const auto below = timingTableText (0.5);
    const auto atFloor = timingTableText (1.0);

    EXPECT_TRUE (below.contains ("\nBPM: 0.50\n\n"));
    // The tempo lines differ on purpose, so the comparison starts at the headings.
    EXPECT_EQ (below.fromFirstOccurrenceOf ("NOTE\t", true, false), atFloor.fromFirstOccurrenceOf ("NOTE\t", true, false));
    // The triplet of 160000 ms is 0.00625 Hz and rounds up to 0.01, while 240000 ms is about
    // 0.0042 Hz and shows as 0.00.
    EXPECT_TRUE (below.contains ("\n1/1 (1 Bar)\t240000.00 ms / 0.00 Hz\t360000.00 ms / 0.00 Hz\t160000.00 ms / 0.01 Hz\t240.0000 s\n"));
}
}
