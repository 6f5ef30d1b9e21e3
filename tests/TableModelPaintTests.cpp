/*
 * Paints single rows and cells of two table models into in-memory images and checks the pixels
 * against colours and areas worked out here, so no reference picture is stored. paintOnto makes
 * the image and a lambda paints into it through a model. matchesEverywhere then compares pixel by
 * pixel with a function that gives the expected colour, while findInk reports only where text
 * landed and in which colour, so glyph shapes need not be known. Tests on the fixture start with a
 * timing model at 120 BPM; the others build their own, to see it before the first tempo and across
 * changes.
 */
#include "editor/NoteChartTableModel.h"
#include "editor/TableColumns.h"
#include "editor/TimingTableModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
// Opaque and far from every table colour, so anything painted shows.
const juce::Colour untouched { 0xFF5A0B32 };

// The two stripes are opaque. The colours below them carry alpha and give a pixel value only once
// laid over a stripe, so expected colours are built with overlaidWith, one layer at a time.
const juce::Colour evenStripe { 0xFF091722 };
const juce::Colour oddStripe { 0xFF0D1E2B };
const juce::Colour sharpTint { 0x05D477FF };
const juce::Colour selectionWash { 0x0E2BE4DC };
const juce::Colour selectionBar { 0x612BE4DC };
const juce::Colour bottomRule { 0xAD213643 };
const juce::Colour separator { 0xB8213643 };

// The separator runs from y 5 up to, but not including, height - 5: in a row 40 high that is y 5
// to 34.
constexpr int separatorMargin = 5;

// Turns an octave counted from 0 into its column id. Passing NoteChart::numOctaves gives the first
// id past the last octave, which the tests use as an unknown column.
constexpr int chartOctave (int octave) { return NoteChartColumns::firstOctave + octave; }

using Painter = std::function<void (juce::Graphics&)>;
using ExpectedPixel = std::function<juce::Colour (int x, int y)>;

// The canvas is larger than what is painted, with no clip, so a model that paints past its row shows it.
juce::Image paintOnto (int width, int height, juce::Colour background, const Painter& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    // Translucent layers need a known opaque colour beneath them, or the expected blend could not
    // be worked out.
    image.clear (image.getBounds(), background);

    {
        // The inner scope ends the Graphics before the image is returned, so no drawing context is
        // still open on it when the pixels are read.
        juce::Graphics g (image);
        paint (g);
    }

    return image;
}

// The software renderer blends in 8-bit premultiplied steps and overlaidWith in its own integer
// steps; both truncate, and a wash over a stripe lands up to 2 apart (0x21 against 0x23 in green).
constexpr int blendTolerance = 2;

// Each channel is judged alone, alpha included: 0x21 against 0x23 passes, 0x21 against 0x24 does
// not.
bool isNear (juce::Colour actual, juce::Colour expected)
{
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs (static_cast<int> (a) - static_cast<int> (b)) <= blendTolerance; };
    return near (actual.getAlpha(), expected.getAlpha())
           && near (actual.getRed(), expected.getRed())
           && near (actual.getGreen(), expected.getGreen())
           && near (actual.getBlue(), expected.getBlue());
}

::testing::AssertionResult matchesEverywhere (const juce::Image& image, const ExpectedPixel& expected)
{
    // Every mismatch is counted but only the first is described, so a wholly wrong image still
    // gives a message of one line. The count hints at the cause: a few pixels for an edge,
    // thousands for a wrong fill.
    int mismatches = 0;
    juce::String first;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto actual = image.getPixelAt (x, y);
            const auto wanted = expected (x, y);

            if (! isNear (actual, wanted))
            {
                // The old value of the counter is tested, so the text is set once, for the topmost
                // and then leftmost wrong pixel.
                if (mismatches++ == 0)
                    first = "(" + juce::String (x) + ", " + juce::String (y) + ") is " + actual.toDisplayString (true) + ", expected " + wanted.toDisplayString (true);
            }
        }
    }

    if (mismatches == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << mismatches << " pixels differ; first " << first;
}

::testing::AssertionResult isUntouched (const juce::Image& image)
{
    return matchesEverywhere (image, [] (int, int) { return untouched; });
}

// Both models as the editor holds them once the first refresh has set 120 BPM.
struct TableModelPaint : ::testing::Test
{
    // The timing model has no rows until it is given a tempo, and its cells would stay blank in
    // every test of the fixture. The chart needs no such step.
    TableModelPaint()
    {
        timing.setBpm (120.0);
    }

    juce::TableListBoxModel& modelFor (bool noteChart)
    {
        // The two models are different classes, so one branch is cast to the shared base to give
        // the conditional a common type. The result refers to the fixture's own model, not a copy.
        return noteChart ? static_cast<juce::TableListBoxModel&> (chart) : timing;
    }

    TimingTableModel timing;
    NoteChartTableModel chart;
};

//==============================================================================
struct RowBackgroundCase
{
    const char* what;
    bool noteChart;
    int row;
    bool selected;
    // The stripe with the tint already laid over it where the row has one. The selection and the
    // bottom rule are left out, because the test adds them by position.
    juce::Colour base;
};

// Rebuilds each pixel from the base colour in a fixed order: wash, bar, rule. The layers are
// translucent, so another order would give other colours.
TEST_F (TableModelPaint, RowBackgroundsHaveStripeTintSelectionAndBottomRule)
{
    constexpr int width = 120;
    constexpr int height = 30;

    // The stripe follows the row number's parity in both tables, and in the chart the tint follows
    // the note, independently of the stripe. Row 1 (C#) is odd and tinted, row 6 (F#) even and
    // tinted, row 5 (F) odd and plain.
    const RowBackgroundCase cases[] = {
        { "timing row 0", false, 0, false, evenStripe },
        { "timing row 1", false, 1, false, oddStripe },
        { "timing row 1 selected", false, 1, true, oddStripe },
        { "timing row 4 selected", false, 4, true, evenStripe },
        { "chart C", true, 0, false, evenStripe },
        { "chart C# tinted", true, 1, false, oddStripe.overlaidWith (sharpTint) },
        { "chart F", true, 5, false, oddStripe },
        { "chart F# tinted", true, 6, false, evenStripe.overlaidWith (sharpTint) },
        { "chart A# tinted", true, 10, false, evenStripe.overlaidWith (sharpTint) },
        { "chart B", true, 11, false, oddStripe },
        { "chart C# tinted and selected", true, 1, true, oddStripe.overlaidWith (sharpTint) },
        { "chart G selected", true, 7, true, oddStripe },
    };

    // The tolerance must still tell the faintest layer, the violet tint, from its absence.
    ASSERT_FALSE (isNear (evenStripe.overlaidWith (sharpTint), evenStripe));
    // An alpha of 5 in 255 lifts the odd stripe's blue from 0x2B by about 4, more than the
    // tolerance of 2. Should a colour or the tolerance change so that this no longer holds, the
    // tinted cases would prove nothing, hence an assertion that stops the test.
    ASSERT_FALSE (isNear (oddStripe.overlaidWith (sharpTint), oddStripe));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& model = modelFor (c.noteChart);

        const auto image = paintOnto (width + 4, height + 4, untouched, [&] (juce::Graphics& g) { model.paintRowBackground (g, c.row, width, height, c.selected); });

        EXPECT_TRUE (matchesEverywhere (image, [&] (int x, int y) {
            if (x >= width || y >= height)
                return untouched;

            // At the bottom left of a selected row all the layers meet: pixel (0, 29) is the base,
            // then the wash, then the bar, then the rule.
            auto colour = c.base;

            if (c.selected)
                colour = colour.overlaidWith (selectionWash);

            if (c.selected && x < 2)
                colour = colour.overlaidWith (selectionBar);

            // The rule takes the last pixel row inside the row, y 29 of 30, and comes last so that
            // it also covers the foot of the selection bar.
            if (y == height - 1)
                colour = colour.overlaidWith (bottomRule);

            return colour;
        }));
    }
}

// The height stays at 30, so only the missing width can stop the painting. Rows 0, 1 and 6 bring
// in both stripes and, in the chart, a tinted row on each of them.
TEST_F (TableModelPaint, RowOfWidthZeroPaintsNothing)
{
    for (const auto noteChart : { false, true })
        for (const auto row : { 0, 1, 6 })
            EXPECT_TRUE (isUntouched (paintOnto (20, 30, untouched, [&] (juce::Graphics& g) { modelFor (noteChart).paintRowBackground (g, row, 0, 30, false); })))
                << (noteChart ? "chart" : "timing") << " row " << row;
}

//==============================================================================
TEST_F (TableModelPaint, SeparatorsStopFivePixelsShortAndVanishInShortRows)
{
    constexpr int width = 60;
    // With 5 pixels off each end, 40 leaves y 5 to 34, 24 leaves 5 to 18, 12 leaves 5 and 6, and
    // 11 leaves y 5 alone. At 10 and 6 nothing is left, so the separator must be absent rather
    // than drawn with a negative height.
    const int heights[] = { 40, 24, 12, 11, 10, 6 };

    // The inset keeps every text away from the last pixel column, which only the separator may touch.
    const auto check = [&] (juce::TableListBoxModel& model, int row, int columnId, int height) {
        SCOPED_TRACE ("column " + juce::String (columnId) + ", height " + juce::String (height));
        const auto image = paintOnto (width, height, evenStripe, [&] (juce::Graphics& g) { model.paintCell (g, row, columnId, width, height, false); });

        // Only the last pixel column is read, x 59 of 60. The rest of the cell may hold text,
        // whose pixels cannot be predicted here.
        for (int y = 0; y < height; ++y)
        {
            const auto onLine = y >= separatorMargin && y < height - separatorMargin;
            const auto expected = onLine ? evenStripe.overlaidWith (separator) : evenStripe;
            EXPECT_TRUE (isNear (image.getPixelAt (width - 1, y), expected)) << "y " << y << ": " << image.getPixelAt (width - 1, y).toDisplayString (true);
        }
    };

    for (const auto height : heights)
    {
        // Ids 1 to 5 hold text; 6 is the first id past them and must still get its separator.
        for (int columnId = 1; columnId <= 6; ++columnId)
            check (timing, 2, columnId, height);

        // Every chart column, and the first id past them.
        for (int columnId = NoteChartColumns::noteName; columnId <= chartOctave (NoteChart::numOctaves); ++columnId)
            check (chart, 9, columnId, height);
    }
}

// With no text in the cell the whole image can be predicted, so any stray pixel fails, not just
// one in the last column.
TEST_F (TableModelPaint, UnknownColumnsGetOnlyTheSeparator)
{
    constexpr int width = 80;
    constexpr int height = 30;

    const auto onlySeparator = [] (int x, int y) {
        const auto onLine = x == width - 1 && y >= separatorMargin && y < height - separatorMargin;
        return onLine ? evenStripe.overlaidWith (separator) : evenStripe;
    };

    for (const auto columnId : { 0, 6, 42 })
        EXPECT_TRUE (matchesEverywhere (paintOnto (width, height, evenStripe, [&] (juce::Graphics& g) { timing.paintCell (g, 0, columnId, width, height, false); }), onlySeparator))
            << "timing column " << columnId;

    // One of these ids belongs to the timing table: the chart must not take it for a column of its
    // own.
    for (const auto columnId : { 0, static_cast<int> (TimingColumns::noteValue), chartOctave (NoteChart::numOctaves), -3 })
        EXPECT_TRUE (matchesEverywhere (paintOnto (width, height, evenStripe, [&] (juce::Graphics& g) { chart.paintCell (g, 0, columnId, width, height, false); }), onlySeparator))
            << "chart column " << columnId;
}

// A row outside the model gets not even the separator, unlike an unknown column in a row that
// exists. The models are built here rather than taken from the fixture, because the timing model
// must be seen before its first tempo.
TEST (TableModelRows, RowsOutsideTheModelPaintNoCells)
{
    TimingTableModel timing;
    NoteChartTableModel chart;

    const auto paintsNothing = [] (juce::TableListBoxModel& model, int row, int columnId) {
        return isUntouched (paintOnto (120, 40, untouched, [&] (juce::Graphics& g) { model.paintCell (g, row, columnId, 120, 40, false); }));
    };

    EXPECT_EQ (timing.getNumRows(), 0);
    EXPECT_TRUE (paintsNothing (timing, 0, 1)) << "before the first tempo";

    // The same row 0 that painted nothing above now exists. The rows are 0 to 9, so 10 is the
    // first one outside.
    timing.setBpm (120.0);
    EXPECT_EQ (timing.getNumRows(), 10);

    for (const auto row : { -1, 10, 11 })
        for (const auto columnId : { 1, 2, 5 })
            EXPECT_TRUE (paintsNothing (timing, row, columnId)) << "timing row " << row << ", column " << columnId;

    // The chart's last row is 11 (B), which makes 12 the first outside.
    for (const auto row : { -1, 12, 100 })
        for (const auto columnId : { static_cast<int> (NoteChartColumns::noteName), chartOctave (0), chartOctave (8) })
            EXPECT_TRUE (paintsNothing (chart, row, columnId)) << "chart row " << row << ", column " << columnId;
}

// The 1/1 row's normal cell reads 2000.00 ms at 120 BPM and 1999.98 ms from 120.0011 BPM on.
juce::Image paintWholeNoteCell (TimingTableModel& model)
{
    // The four beats of a 1/1 note last 240000 / BPM milliseconds. 240000 / 120.0011 is about
    // 1999.982, so the two tempos already differ in the two decimals shown.
    return paintOnto (220, 40, evenStripe, [&] (juce::Graphics& g) { model.paintCell (g, 0, 2, 220, 40, false); });
}

// Gives the reference pictures. A new model has no earlier tempo to hold on to, so its text
// belongs to the given tempo whatever the rule for small changes is.
juce::Image paintWholeNoteCellAt (double bpm)
{
    TimingTableModel fresh;
    fresh.setBpm (bpm);
    return paintWholeNoteCell (fresh);
}

::testing::AssertionResult sameImage (const juce::Image& actual, const juce::Image& expected)
{
    // Reads the expected image at the other one's coordinates, so both must have the same size.
    return matchesEverywhere (actual, [&] (int x, int y) { return expected.getPixelAt (x, y); });
}

TEST (TableModelRows, TimingRowsFollowOnlyTempoChangesAboveOneThousandth)
{
    const auto at120 = paintWholeNoteCellAt (120.0);
    const auto at1200011 = paintWholeNoteCellAt (120.0011);
    // If both pictures looked alike, every step below would pass whatever the model did.
    ASSERT_FALSE (sameImage (at1200011, at120)) << "the two tempos must show different texts";

    struct Step
    {
        double bpm;
        // Points at one of the two reference images above, which outlive the steps.
        const juce::Image* shows;
    };

    // Small steps do not add up: the rows stay with the tempo they were built for. A step of exactly
    // 0.001 is left out: in doubles 120.001 - 120.0 already exceeds 0.001.
    const Step steps[] = {
        { 120.0, &at120 },
        { 120.0009, &at120 },
        { 119.9991, &at120 },
        { 120.0011, &at1200011 },
        { 120.0005, &at1200011 },
        { 120.0, &at120 },
    };

    // One model goes through all the steps, so their order matters: each is measured against the
    // tempo the rows were built for, not the one last asked for. 119.9991 is 0.0018 from the step
    // before it but 0.0009 from 120, so the rows stay. 120.0005 is 0.0006 from 120.0011 and
    // changes nothing; 120.0 is 0.0011 away and rebuilds them.
    TimingTableModel model;

    for (const auto& step : steps)
    {
        // Four decimals are needed to tell 120.0009 from 120.0011 in a failure.
        SCOPED_TRACE (juce::String (step.bpm, 4) + " BPM");
        model.setBpm (step.bpm);
        // A new tempo must replace the ten rows, not add ten more.
        EXPECT_EQ (model.getNumRows(), 10);
        EXPECT_TRUE (sameImage (paintWholeNoteCell (model), *step.shows));
    }
}

//==============================================================================
struct InkReport
{
    // Empty when no pixel differs from the background; the colour then means nothing.
    juce::Rectangle<int> bounds;
    juce::Colour dominant;
};

// Where the text landed and its most frequent colour, leaving out the separator's pixels.
InkReport findInk (const juce::Image& image, juce::Colour background, int cellWidth, int cellHeight)
{
    std::map<juce::uint32, int> counts;
    // The limits start inside out, so the first ink pixel sets all four.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // The cell's size is used here, not the image's, because most callers paint on a
            // larger canvas. A separator in any other place counts as ink.
            if (x == cellWidth - 1 && y >= separatorMargin && y < cellHeight - separatorMargin)
                continue;

            const auto pixel = image.getPixelAt (x, y);

            // An exact comparison, without the tolerance, so that even the faintest edge pixel of
            // a glyph counts towards the bounds.
            if (pixel == background)
                continue;

            ++counts[pixel.getARGB()];
            left = std::min (left, x);
            top = std::min (top, y);
            right = std::max (right, x);
            bottom = std::max (bottom, y);
        }
    }

    if (counts.empty())
        return {};

    // Fully covered glyph pixels share one colour while the smoothed edges spread over many, so
    // the most frequent colour is that of the text itself.
    const auto most = std::max_element (counts.begin(), counts.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    // The limits are inclusive, hence the + 1: ink from x 10 to 19 is 10 wide.
    return { { left, top, right - left + 1, bottom - top + 1 }, juce::Colour (most->first) };
}

struct CellTextCase
{
    const char* what;
    bool noteChart;
    int row;
    int columnId;
    int width;
    int height;
    // In the cell's own coordinates: the cell less its insets.
    juce::Rectangle<int> textArea;
    // Before blending, with its alpha. The squeezing test leaves it empty and does not read it.
    juce::Colour textColour;
};

TEST_F (TableModelPaint, CellTextLandsInsideItsInsetInItsColumnColour)
{
    // The areas follow from four pairs of insets, horizontal and vertical: 12 and 4 for the timing
    // label, 10 and 4 for the other timing columns, 12 and 3 for the note name, 5 and 3 for a
    // frequency. A label cell of 200 x 40 thus leaves 176 x 32.
    const CellTextCase cases[] = {
        { "timing label 1/4 (1 Beat)", false, 2, 1, 200, 40, { 12, 4, 176, 32 }, juce::Colour (0xEDEEF7FA) },
        { "timing normal, cyan tint", false, 2, 2, 220, 40, { 10, 4, 200, 32 }, juce::Colour (0xEEDDF4F6) },
        { "timing dotted, amber tint", false, 2, 3, 220, 40, { 10, 4, 200, 32 }, juce::Colour (0xEEEDF3EC) },
        { "timing triplet, violet tint", false, 2, 4, 220, 40, { 10, 4, 200, 32 }, juce::Colour (0xEEEAECF8) },
        { "timing seconds, mint tint", false, 2, 5, 120, 40, { 10, 4, 100, 32 }, juce::Colour (0xEEE2F7F8) },
        { "timing 1/512 normal, short row", false, 9, 2, 200, 26, { 10, 4, 180, 18 }, juce::Colour (0xEEDDF4F6) },
        { "chart name A", true, 9, NoteChartColumns::noteName, 90, 30, { 12, 3, 66, 24 }, juce::Colour (0xF070FFF7) },
        { "chart name C#", true, 1, NoteChartColumns::noteName, 90, 30, { 12, 3, 66, 24 }, juce::Colour (0xF070FFF7) },
        { "chart A4 440.00", true, 9, chartOctave (4), 60, 30, { 5, 3, 50, 24 }, juce::Colour (0xEDEDF4EE) },
        { "chart B8 7902.13", true, 11, chartOctave (8), 60, 30, { 5, 3, 50, 24 }, juce::Colour (0xEDEDF4EE) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& model = modelFor (c.noteChart);

        // The 8 spare pixels to the right and below let text that spills out of the cell show up
        // in the ink.
        const auto paintCell = [&] (bool selected) {
            return paintOnto (c.width + 8, c.height + 8, evenStripe, [&] (juce::Graphics& g) { model.paintCell (g, c.row, c.columnId, c.width, c.height, selected); });
        };

        const auto image = paintCell (false);
        const auto ink = findInk (image, evenStripe, c.width, c.height);

        // Stops this test when nothing was drawn, since the position and colour checks below mean
        // nothing for empty bounds.
        ASSERT_FALSE (ink.bounds.isEmpty());
        EXPECT_TRUE (c.textArea.contains (ink.bounds)) << ink.bounds.toString() << " outside " << c.textArea.toString();
        // The ink is what the glyphs cover, not the width they are set in, so its centre may be a
        // little off.
        EXPECT_NEAR (ink.bounds.getCentreX(), c.textArea.getCentreX(), 2) << "centred";

        // A fully covered pixel is the text colour over the stripe.
        const auto solid = evenStripe.overlaidWith (c.textColour);
        EXPECT_TRUE (isNear (ink.dominant, solid)) << ink.dominant.toDisplayString (true) << ", expected " << solid.toDisplayString (true);

        // The selected flag belongs to the row background only.
        EXPECT_TRUE (matchesEverywhere (paintCell (true), [&] (int x, int y) { return image.getPixelAt (x, y); }));
    }
}

// Cells a little narrower than their text: it is squeezed (no less than 0.88) to the inset area's
// width, so its ink reaches both insets and a wrong inset shows.
TEST_F (TableModelPaint, SqueezedTextSpansTheInsetArea)
{
    const CellTextCase cases[] = {
        { "timing label 1/1 (1 Bar)", false, 0, 1, 99, 40, { 12, 4, 75, 32 }, {} },
        { "timing normal 2000.00 ms / 0.50 Hz", false, 0, 2, 152, 40, { 10, 4, 132, 32 }, {} },
        { "timing triplet 1333.33 ms / 0.75 Hz", false, 0, 4, 152, 40, { 10, 4, 132, 32 }, {} },
        { "timing seconds 2.0000 s", false, 0, 5, 72, 40, { 10, 4, 52, 32 }, {} },
        { "chart name C#", true, 1, NoteChartColumns::noteName, 45, 30, { 12, 3, 21, 24 }, {} },
        { "chart B8 7902.13", true, 11, chartOctave (8), 55, 30, { 5, 3, 45, 24 }, {} },
        { "chart A4 440.00", true, 9, chartOctave (4), 50, 30, { 5, 3, 40, 24 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& model = modelFor (c.noteChart);

        const auto image = paintOnto (c.width + 8, c.height + 8, evenStripe, [&] (juce::Graphics& g) { model.paintCell (g, c.row, c.columnId, c.width, c.height, false); });
        const auto ink = findInk (image, evenStripe, c.width, c.height);

        EXPECT_TRUE (c.textArea.contains (ink.bounds)) << ink.bounds.toString() << " outside " << c.textArea.toString();
        // Together with the next check this pins both ends. In the cell 99 wide the area runs from
        // 12 to 87, so the ink must begin at 13 or before and end at 86 or after.
        EXPECT_LE (ink.bounds.getX() - c.textArea.getX(), 1) << ink.bounds.toString();
        EXPECT_LE (c.textArea.getRight() - ink.bounds.getRight(), 1) << ink.bounds.toString();
        // The timing cells leave 32 pixels of height, enough for a second line, so this shows that
        // the text was squeezed and not wrapped.
        EXPECT_LT (ink.bounds.getHeight(), 16) << "one line";
    }
}

// The framework draws no fitted text into an empty area, so the vertical insets decide when text vanishes.
TEST_F (TableModelPaint, TextVanishesOnlyWhenTheVerticalInsetsLeaveNoHeight)
{
    struct Case
    {
        const char* what;
        bool noteChart;
        int columnId;
        int height;
        bool drawsText;
    };

    // Each pair sits on either side of the limit. The timing insets take 4 + 4 pixels, so 8 leaves
    // nothing and 9 leaves one; the chart's take 3 + 3, so the limit lies between 6 and 7.
    const Case cases[] = {
        { "timing label, 8 high", false, 1, 8, false },
        { "timing label, 9 high", false, 1, 9, true },
        { "timing normal, 8 high", false, 2, 8, false },
        { "timing normal, 9 high", false, 2, 9, true },
        { "chart name, 6 high", true, NoteChartColumns::noteName, 6, false },
        { "chart name, 7 high", true, NoteChartColumns::noteName, 7, true },
        { "chart frequency, 6 high", true, chartOctave (4), 6, false },
        { "chart frequency, 7 high", true, chartOctave (4), 7, true },
    };

    // Wide enough that the width never decides whether text appears.
    constexpr int width = 240;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& model = modelFor (c.noteChart);

        // Room around the cell for the glyphs that overflow so short a row.
        const auto image = paintOnto (width, 40, evenStripe, [&] (juce::Graphics& g) {
            // Moves the cell 16 pixels down, so that glyphs reaching above it still land on the
            // image.
            g.setOrigin (0, 16);
            model.paintCell (g, 9, c.columnId, width, c.height, false);
        });

        // findInk looks for the separator in image coordinates, while the cell starts at y 16.
        // That does no harm below a height of 11, where there is no separator; a taller case would
        // have its separator counted as ink.
        EXPECT_EQ (! findInk (image, evenStripe, width, c.height).bounds.isEmpty(), c.drawsText);
    }
}

TEST_F (TableModelPaint, OnlyTheLabelColumnWrapsOntoASecondLine)
{
    constexpr int width = 64;
    constexpr int height = 48;

    const auto inkHeight = [&] (int columnId) {
        const auto image = paintOnto (width, height, evenStripe, [&] (juce::Graphics& g) { timing.paintCell (g, 1, columnId, width, height, false); });
        const auto ink = findInk (image, evenStripe, width, height);
        // Only the vertical insets are checked here. It is an EXPECT because an ASSERT cannot be
        // used in a lambda that returns a value.
        EXPECT_TRUE (juce::Rectangle<int> (0, 4, width, height - 8).contains (ink.bounds)) << "column " << columnId << ": " << ink.bounds.toString();
        return ink.bounds.getHeight();
    };

    // 1/2 (2 Beats) cannot fit 40 pixels on one line, even squeezed, so it takes two.
    EXPECT_GT (inkHeight (1), 20);
    // The other columns have as much height to wrap into, but must stay on one line. The gap
    // between 16 and 20 keeps one line and two clearly apart.
    EXPECT_LT (inkHeight (2), 16);
}
}
