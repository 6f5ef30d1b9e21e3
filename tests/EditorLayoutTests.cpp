/*
 * Pins the editor's geometry in whole pixels, both on a live editor and on the layout function it
 * takes its rectangles from. The fixture tests resize the editor, then read areas, child bounds
 * and table headers back through EditorTestAccess, so each reading depends on the last setSize.
 * The plain tests call EditorLayout, TableColumns and bannerSourceArea directly and need no
 * editor. One test ties the two sides together by comparing the live editor with forSize at
 * several sizes. A deliberate change of a margin or column rule therefore means changing the
 * worked numbers in both groups.
 */
#include "editor/EditorLayout.h"
#include "editor/TableColumns.h"
#include "support/EditorHarness.h"
#include "support/EditorTestAccess.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace
{
using Rect = juce::Rectangle<int>;

using EditorFixture = EditorHarness;

// Reads the widths back from the header, after it has applied its own column limits, so the result
// can differ from what the layout asked for. Both header calls pass true, which makes the count
// and the index refer to the same set, the visible columns in display order.
std::vector<int> columnWidths (juce::TableListBox& table)
{
    std::vector<int> widths;
    auto& header = table.getHeader();

    for (int i = 0; i < header.getNumColumns (true); ++i)
        widths.push_back (header.getColumnWidth (header.getColumnIdOfIndex (i, true)));

    return widths;
}

// One worked size with the numbers a live editor must report. The cases fill it by position, so
// the rectangles inside areas must stay in the order in which EditorAreas declares its members.
struct LayoutCase
{
    int width, height;
    EditorAreas areas;
    Rect copyButton;
    int timingRowHeight, chartRowHeight;
    std::vector<int> timingColumns, chartColumns;
};

TEST_F (EditorFixture, LaysOutEveryAreaForTheWorkedSizes)
{
    // The numbers check each other. At 1040 x 620 the areas are 1040 - 2 * 18 = 1004 wide and the
    // footer ends at 576 + 26 = 602, which is 18 above the bottom edge. The table is 1002 wide
    // inside its panel, and both column lists add up to 1002 - 14 = 988. At 1600 the chart columns
    // add up to only 100 + 9 * 150 = 1450 of the 1560 available, because the header holds them at
    // 150.
    const LayoutCase cases[] = {
        { 1040, 620, { { 18, 18, 1004, 178 }, { 18, 202, 1004, 108 }, { 26, 210, 252, 92 }, { 285, 210, 190, 92 }, { 482, 210, 190, 92 }, { 679, 210, 186, 92 }, { 872, 210, 142, 92 }, { 18, 317, 1004, 257 }, { 18, 576, 1004, 26 } }, { 882, 219, 122, 74 }, 42, 34, { 138, 237, 237, 238, 138 }, { 79, 101, 101, 101, 101, 101, 101, 101, 101, 101 } },
        { 1180, 860, { { 18, 18, 1144, 178 }, { 18, 210, 1144, 132 }, { 26, 218, 252, 116 }, { 285, 218, 190, 116 }, { 482, 218, 190, 116 }, { 679, 218, 326, 116 }, { 1012, 218, 142, 116 }, { 18, 360, 1144, 444 }, { 18, 810, 1144, 32 } }, { 1022, 235, 122, 82 }, 42, 34, { 158, 270, 270, 272, 158 }, { 90, 115, 115, 115, 115, 115, 115, 115, 115, 118 } },
        { 1600, 1250, { { 18, 18, 1564, 178 }, { 18, 210, 1564, 132 }, { 26, 218, 252, 116 }, { 285, 218, 190, 116 }, { 482, 218, 190, 116 }, { 679, 218, 746, 116 }, { 1432, 218, 142, 116 }, { 18, 360, 1564, 834 }, { 18, 1200, 1564, 32 } }, { 1442, 235, 122, 82 }, 62, 48, { 218, 374, 374, 376, 218 }, { 100, 150, 150, 150, 150, 150, 150, 150, 150, 150 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // setSize lays the children out before it returns, so the areas must be fetched after it;
        // a copy taken earlier would describe the previous size.
        editor->setSize (c.width, c.height);
        const auto a = EditorTestAccess::areas (*editor);

        EXPECT_EQ (a.bannerArea, c.areas.bannerArea);
        EXPECT_EQ (a.controlStripArea, c.areas.controlStripArea);
        EXPECT_EQ (a.brandPanelArea, c.areas.brandPanelArea);
        EXPECT_EQ (a.projectBpmPanelArea, c.areas.projectBpmPanelArea);
        EXPECT_EQ (a.timeSourcePanelArea, c.areas.timeSourcePanelArea);
        EXPECT_EQ (a.manualBpmPanelArea, c.areas.manualBpmPanelArea);
        EXPECT_EQ (a.copyPanelArea, c.areas.copyPanelArea);
        EXPECT_EQ (a.tablePanelArea, c.areas.tablePanelArea);
        EXPECT_EQ (a.footerArea, c.areas.footerArea);
        EXPECT_EQ (EditorTestAccess::copyButton (*editor).getBounds(), c.copyButton);

        auto& timing = EditorTestAccess::timingTable (*editor);
        auto& chart = EditorTestAccess::noteChartTable (*editor);
        // Both tables take the same rectangle, one pixel inside the panel on each side, so
        // switching views moves nothing.
        EXPECT_EQ (timing.getBounds(), c.areas.tablePanelArea.reduced (1));
        EXPECT_EQ (chart.getBounds(), c.areas.tablePanelArea.reduced (1));
        EXPECT_EQ (timing.getRowHeight(), c.timingRowHeight);
        EXPECT_EQ (chart.getRowHeight(), c.chartRowHeight);
        // One scroll step has to equal one row, so the step must be renewed whenever the row
        // height changes with the size.
        EXPECT_EQ (timing.getVerticalScrollBar().getSingleStepSize(), c.timingRowHeight);
        EXPECT_EQ (columnWidths (timing), c.timingColumns);
        EXPECT_EQ (columnWidths (chart), c.chartColumns);
    }
}

// The width stays at 1200 throughout, so only the height can move these values. Heights come in
// pairs on either side of each threshold: the footer changes between 699 and 700, the strip and
// the copy button between 739 and 740 and again between 819 and 820.
TEST_F (EditorFixture, HeightBandsDecideGapsFooterAndCopyButton)
{
    struct Band
    {
        // copyShorterBy is the copy panel's height less the button's: 92 - 74 = 18 in the lowest
        // band, 116 - 82 = 34 in the highest.
        int height, stripHeight, footerHeight, footerGap, copyShorterBy;
    };

    const Band bands[] = {
        { 620, 108, 26, 2, 18 },
        { 699, 108, 26, 2, 18 },
        { 700, 108, 32, 6, 18 },
        { 739, 108, 32, 6, 18 },
        { 740, 118, 32, 6, 24 },
        { 819, 118, 32, 6, 24 },
        { 820, 132, 32, 6, 34 },
        { 1250, 132, 32, 6, 34 },
    };

    for (const auto& b : bands)
    {
        SCOPED_TRACE (b.height);
        editor->setSize (1200, b.height);
        const auto a = EditorTestAccess::areas (*editor);

        EXPECT_EQ (a.controlStripArea.getHeight(), b.stripHeight);
        EXPECT_EQ (a.footerArea.getHeight(), b.footerHeight);
        EXPECT_EQ (a.footerArea.getY() - a.tablePanelArea.getBottom(), b.footerGap);
        // The footer hangs from the bottom edge: whatever its height, 18 px stay free below it,
        // and the table panel takes up the difference above.
        EXPECT_EQ (a.footerArea.getBottom(), b.height - 18);
        EXPECT_EQ (a.copyPanelArea.getHeight() - EditorTestAccess::copyButton (*editor).getHeight(), b.copyShorterBy);
    }
}

TEST_F (EditorFixture, ShortTablesKeepTheMinimumRowsAndMakeRoomForTheScrollBar)
{
    editor->setSize (1300, 620);
    auto& timing = EditorTestAccess::timingTable (*editor);
    EXPECT_EQ (timing.getRowHeight(), 42);

    // Too short for ten rows, so the columns leave 12 px for the scroll bar: 1262 - 14 = 1248.
    const auto widths = columnWidths (timing);
    // The 14 px are 2 for the table's outline, one on each side, and 12 for the scroll bar.
    EXPECT_EQ (std::accumulate (widths.begin(), widths.end(), 0), timing.getWidth() - 14);

    editor->setSize (1300, 1250);
    const auto tall = columnWidths (timing);
    // With the scroll bar gone only the 2 px of outline are left out, so the columns add up to
    // 1262 - 2 = 1260. The width did not change, so the whole difference comes from the height.
    EXPECT_EQ (std::accumulate (tall.begin(), tall.end(), 0), timing.getWidth() - 2);
}

TEST_F (EditorFixture, ChildrenFollowThePanels)
{
    editor->setSize (1180, 860);
    const auto a = EditorTestAccess::areas (*editor);

    // Brand panel: logo 86 px, then the name 28 px and the subtitle 22 px, centred vertically.
    const auto brand = a.brandPanelArea.reduced (10);
    // The panel { 26, 218, 252, 116 } reduced by 10 is { 36, 228, 232, 96 }, so the logo is 86
    // wide and uses the full 96 px of height.
    EXPECT_EQ (EditorTestAccess::logo (*editor).getBounds(), brand.withWidth (86));
    EXPECT_EQ (EditorTestAccess::bpmValue (*editor).getBounds(), Rect (300, 252, 120, 62));
    EXPECT_EQ (EditorTestAccess::timeSourceValue (*editor).getBounds(), Rect (497, 252, 160, 31));
    EXPECT_EQ (EditorTestAccess::useHostToggle (*editor).getBounds(), Rect (497, 287, 160, 28));
    // The title and the slider share the panel's 15 px side margins: 679 + 15 = 694 and 326 - 30 =
    // 296.
    EXPECT_EQ (EditorTestAccess::manualBpmTitle (*editor).getBounds(), Rect (694, 230, 296, 23));
    EXPECT_EQ (EditorTestAccess::manualSlider (*editor).getBounds(), Rect (694, 270, 296, 34));
    EXPECT_EQ (EditorTestAccess::maker (*editor).getBounds(), Rect (18, 810, 230, 32));
    // The status starts where the maker label ends, 18 + 230 = 248, and stops 78 px short of the
    // footer's right edge.
    EXPECT_EQ (EditorTestAccess::status (*editor).getBounds(), Rect (248, 810, 1144 - 230 - 78, 32));
}

TEST_F (EditorFixture, HeaderNoteRegionsLieOverTheirHeaderCells)
{
    for (const auto& size : { juce::Point<int> { 1040, 620 }, juce::Point<int> { 1180, 860 }, juce::Point<int> { 1600, 1250 } })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        auto& timing = EditorTestAccess::timingTable (*editor);
        auto& header = timing.getHeader();
        // getColumnWidth takes a column id, not an index. Column 1 has no note region, so the
        // first region starts after it. The sum starts at the table's own x because the regions'
        // bounds are in the editor's coordinates.
        auto x = timing.getX() + header.getColumnWidth (1);

        for (int id = 2; id <= 5; ++id)
        {
            const auto& region = EditorTestAccess::region (*editor, id);
            EXPECT_EQ (region.getBounds(), Rect (x, timing.getY(), header.getColumnWidth (id), 38)) << "column " << id;
            EXPECT_TRUE (region.isVisible());
            x += header.getColumnWidth (id);
        }
    }
}

// The crop is centred on the picture and grows with the destination's width, 1800 units for 1140
// px. For 1140 x 174 its height is 1800 * 174 / 1140 = 274.737, its left edge 1024 - 900 = 124 and
// its top 215 - 137.368 = 77.632. The full 2048 units are reached at about 1297 px, and beyond
// that only the height shrinks. The tall case stops at the picture's 430 while its width stays
// 315.789, so there the crop no longer has the destination's shape. Only the destination's size
// counts, not its position.
TEST (BannerSourceArea, CropsAroundTheCentreKeepingTheDestinationShape)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<float> destination;
        int pw, ph;
        juce::Rectangle<float> expected;
    };

    const Case cases[] = {
        { "1140 x 174 shows 1800 units", { 0, 0, 1140, 174 }, 2048, 430, { 124.0f, 215.0f - 137.368f, 1800.0f, 274.737f } },
        { "just below the full width", { 0, 0, 1296, 174 }, 2048, 430, { 1024.0f - 1023.158f, 215.0f - 137.368f, 2046.316f, 274.737f } },
        { "wider than 1297 px shows the full width", { 0, 0, 1562, 174 }, 2048, 430, { 0.0f, 215.0f - 0.5f * 2048.0f * 174.0f / 1562.0f, 2048.0f, 2048.0f * 174.0f / 1562.0f } },
        { "a flat destination squeezes instead of cropping", { 10, 20, 1140, 2 }, 2048, 430, { 124.0f, 215.0f - 1.5789f, 1800.0f, 3.1579f } },
        { "a tall destination caps the height", { 0, 0, 200, 400 }, 2048, 430, { 1024.0f - 157.895f, 0.0f, 315.789f, 430.0f } },
        { "half-size picture scales the design units", { 0, 0, 1140, 174 }, 1024, 215, { 62.0f, 107.5f - 68.684f, 900.0f, 137.368f } },
        { "tiny destination floors the crop at 1", { 0, 0, 0.5f, 0.5f }, 2048, 430, { 1023.5f, 214.5f, 1.0f, 1.0f } },
        { "empty destination", { 0, 0, 0, 174 }, 2048, 430, {} },
        { "negative height", { 0, 0, 100, -5 }, 2048, 430, {} },
        { "empty picture", { 0, 0, 1140, 174 }, 0, 430, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto crop = OrbivexAudioProcessorEditor::bannerSourceArea (c.destination, c.pw, c.ph);
        // The expected values are rounded to a few decimals, hence a tolerance instead of
        // equality.
        EXPECT_NEAR (crop.getX(), c.expected.getX(), 0.01f);
        EXPECT_NEAR (crop.getY(), c.expected.getY(), 0.01f);
        EXPECT_NEAR (crop.getWidth(), c.expected.getWidth(), 0.01f);
        EXPECT_NEAR (crop.getHeight(), c.expected.getHeight(), 0.01f);
    }
}

TEST (EditorLifetime, IsBuiltAndDestroyedManyTimes)
{
    // Declared outside the loop so that one processor serves all 40 editors and outlives each of
    // them.
    OrbivexAudioProcessor processor;

    for (int i = 0; i < 40; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto& orbivex = dynamic_cast<OrbivexAudioProcessorEditor&> (*editor);
        // Steps through varied widths from 1040 to 1599 and heights from 620 to 1249; i = 20 gives
        // 1220 x 1050, for instance.
        editor->setSize (1040 + (i * 37) % 560, 620 + (i * 53) % 630);

        if (i % 3 == 0)
            orbivex.toggleView();

        orbivex.refreshDisplay();
        // Must come before the unique_ptr deletes the editor at the end of the pass. The processor
        // forgets its active editor here; otherwise the next createEditorIfNeeded would hand back
        // the deleted one.
        processor.editorBeingDeleted (editor.get());
    }

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
}

namespace
{
// Like LayoutCase, but holding what forSize asks for, before a table header can limit it.
// timingAllowance is the width left free for the scroll bar, 12 or 0.
struct PureLayoutCase
{
    int width, height;
    Rect bannerArea, controlStripArea, manualBpmPanelArea, copyButton, tablePanelArea, footerArea, manualBpmTextBox;
    int timingRowHeight, timingAllowance, chartRowHeight;
    std::vector<int> timingColumns, chartColumns;
};

// The design's sizes, straight from the layout function: no editor, no private access.
TEST (EditorLayout, GivesTheDesignsRectanglesAndTableGeometry)
{
    // Rounding is made up in one column so that the sums come out exact. At 1180 the chart has
    // 1128 - 90 = 1038 px for nine octaves: eight get 115 and the last takes the remaining 118. In
    // the timing table the fourth column takes the rest, 272 beside 270. The BPM text box ends
    // where the slider does, 906 + 84 = 694 + 296 = 990.
    const PureLayoutCase cases[] = {
        { 1040, 620, { 18, 18, 1004, 178 }, { 18, 202, 1004, 108 }, { 679, 210, 186, 92 }, { 882, 219, 122, 74 }, { 18, 317, 1004, 257 }, { 18, 576, 1004, 26 }, { 766, 253, 84, 28 }, 42, 12, 34, { 138, 237, 237, 238, 138 }, { 79, 101, 101, 101, 101, 101, 101, 101, 101, 101 } },
        { 1180, 860, { 18, 18, 1144, 178 }, { 18, 210, 1144, 132 }, { 679, 218, 326, 116 }, { 1022, 235, 122, 82 }, { 18, 360, 1144, 444 }, { 18, 810, 1144, 32 }, { 906, 273, 84, 28 }, 42, 12, 34, { 158, 270, 270, 272, 158 }, { 90, 115, 115, 115, 115, 115, 115, 115, 115, 118 } },
        // The chart asks for more than its columns' maximum here; the header caps them.
        { 1600, 1250, { 18, 18, 1564, 178 }, { 18, 210, 1564, 132 }, { 679, 218, 746, 116 }, { 1442, 235, 122, 82 }, { 18, 360, 1564, 834 }, { 18, 1200, 1564, 32 }, { 1326, 273, 84, 28 }, 62, 0, 48, { 218, 374, 374, 376, 218 }, { 100, 162, 162, 162, 162, 162, 162, 162, 162, 164 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto l = EditorLayout::forSize (c.width, c.height);

        EXPECT_EQ (l.bannerArea, c.bannerArea);
        EXPECT_EQ (l.controlStripArea, c.controlStripArea);
        EXPECT_EQ (l.manualBpmPanelArea, c.manualBpmPanelArea);
        EXPECT_EQ (l.copyButton, c.copyButton);
        EXPECT_EQ (l.tablePanelArea, c.tablePanelArea);
        EXPECT_EQ (l.footerArea, c.footerArea);
        EXPECT_EQ (l.table, c.tablePanelArea.reduced (1));
        EXPECT_EQ (l.manualBpmTextBox, c.manualBpmTextBox);
        EXPECT_EQ (l.timing.rowHeight, c.timingRowHeight);
        // At 860 high the table has 442 - 2 - 38 = 402 px for rows, less than the 420 that ten
        // rows of 42 need, so 12 px are kept free. At 1250 there are 792 px for ten rows of 62,
        // and nothing is kept.
        EXPECT_EQ (l.timing.scrollAllowance, c.timingAllowance);
        EXPECT_EQ (l.noteChart.rowHeight, c.chartRowHeight);
        EXPECT_EQ (l.timing.columnWidths, c.timingColumns);
        EXPECT_EQ (l.noteChart.columnWidths, c.chartColumns);
    }
}

// Region i belongs to column i + 1, since the first column has none. At this size they start at 19
// + 158 = 177, then at 447, 717 and 989.
TEST (EditorLayout, HeaderRegionsTileTheTimingHeaderAfterTheFirstColumn)
{
    const auto l = EditorLayout::forSize (1180, 860);
    auto x = l.table.getX() + l.timing.columnWidths[0];

    for (size_t i = 0; i < l.headerRegions.size(); ++i)
    {
        EXPECT_EQ (l.headerRegions[i], Rect (x, l.table.getY(), l.timing.columnWidths[i + 1], EditorLayout::headerHeight)) << i;
        x += l.timing.columnWidths[i + 1];
    }

    // The row counts from 0 and the column from 1: two whole rows of 42 lie above this centre, and
    // 79 is half of the first column's 158. With the 1 px outline and the 38 px header the point
    // is (99, 505).
    EXPECT_EQ (EditorLayout::cellCentre (l.table, l.timing, 2, 1), juce::Point<int> (19 + 1 + 79, 361 + 1 + 38 + 2 * 42 + 21));
}

// The header drawing and the models tell the tables apart by a column's id alone.
TEST (TableColumns, EveryIdNamesOneColumnOfOneTable)
{
    // Shared by both loops, so an id used in both tables fails just like one repeated within a
    // table; insert reports false for either.
    std::set<int> ids;

    for (const auto& column : TableColumns::timing())
    {
        EXPECT_TRUE (ids.insert (column.id).second) << column.id;
        // Compares addresses, so find has to point into the same lasting list that timing() refers
        // to, not at a copy.
        EXPECT_EQ (TableColumns::find (column.id), &column);
        EXPECT_EQ (TableColumns::noteChartField (column.id), -1) << column.id;
    }

    // Position in the chart: 0 is the note name and field n is octave n - 1, which is why the
    // title is looked up with field - 1.
    int field = 0;

    for (const auto& column : TableColumns::noteChart())
    {
        EXPECT_TRUE (ids.insert (column.id).second) << column.id;
        EXPECT_EQ (TableColumns::find (column.id), &column);
        EXPECT_EQ (TableColumns::noteChartField (column.id), field) << column.id;
        EXPECT_EQ (column.title, field == 0 ? juce::String (NoteChart::nameTitle) : noteChartOctaveTitle (field - 1));
        ++field;
    }

    for (const auto id : ids)
        EXPECT_EQ (TableColumns::isFirst (id), id == TableColumns::timing().front().id || id == TableColumns::noteChart().front().id) << id;

    // The chart's last id is noteName + numOctaves, so the third value is the first one past it.
    // Unknown ids must give nullptr and -1.
    for (const auto id : { 0, -1, NoteChartColumns::noteName + NoteChart::numOctaves + 1 })
    {
        EXPECT_EQ (TableColumns::find (id), nullptr) << id;
        EXPECT_EQ (TableColumns::noteChartField (id), -1) << id;
    }
}

// The bubble is centred on the region, 3 px away from it, and between 170 and 340 px wide. For the
// first case the centre is 177 + 135 = 312, so x = 312 - 85 = 227 and y = 361 + 38 + 3 = 402. In
// the last case a bubble below would end at 821 + 30 = 851, past the panel's bottom at 804 though
// still within the editor, so it goes to 780 - 3 - 30 = 747.
TEST (EditorLayout, TooltipBubbleGoesBelowWhenItFitsAndStaysInsideTheEditor)
{
    const Rect panel (18, 360, 1144, 444);
    const struct
    {
        Rect region;
        int textLength;
        Rect expected;
    } cases[] = {
        { { 177, 361, 270, 38 }, 15, { 227, 402, 170, 30 } }, // short text: the minimum width, below
        { { 177, 361, 270, 38 }, 60, { 142, 402, 340, 30 } }, // long text: the maximum width
        { { 1000, 361, 160, 38 }, 40, { 858, 402, 314, 30 } }, // pushed back inside the right edge: 1180 - 8 - 314
        { { 177, 780, 270, 38 }, 15, { 227, 747, 170, 30 } }, // too low for below: above
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorLayout::tooltipBubble (c.region, c.textLength, panel, 1180, 860), c.expected) << c.region.toString();
}

// The editor only applies the layout: every child and area is where the function puts it, and the
// timing header keeps the widths it is given (they lie within the columns' limits at every size).
TEST_F (EditorFixture, AppliesTheLayoutAtEverySize)
{
    // Adds sizes between the worked ones, among them 739, the last height before the strip grows.
    for (const auto& size : { juce::Point<int> { 1040, 620 }, juce::Point<int> { 1111, 739 }, juce::Point<int> { 1300, 760 }, juce::Point<int> { 1433, 1001 }, juce::Point<int> { 1600, 1250 } })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        const auto l = EditorLayout::forSize (size.x, size.y);
        const auto a = EditorTestAccess::areas (*editor);

        EXPECT_EQ (a.bannerArea, l.bannerArea);
        EXPECT_EQ (a.brandPanelArea, l.brandPanelArea);
        EXPECT_EQ (a.tablePanelArea, l.tablePanelArea);
        EXPECT_EQ (EditorTestAccess::copyButton (*editor).getBounds(), l.copyButton);
        EXPECT_EQ (EditorTestAccess::manualSlider (*editor).getBounds(), l.manualBpmSlider);
        EXPECT_EQ (EditorTestAccess::maker (*editor).getBounds(), l.maker);
        EXPECT_EQ (EditorTestAccess::timingTable (*editor).getRowHeight(), l.timing.rowHeight);
        EXPECT_EQ (EditorTestAccess::noteChartTable (*editor).getRowHeight(), l.noteChart.rowHeight);
        // The chart's widths are left out on purpose: at 1600 the layout asks for 162 px and the
        // header holds the columns at 150, so the two lists differ there.
        EXPECT_EQ (columnWidths (EditorTestAccess::timingTable (*editor)), l.timing.columnWidths);

        // The regions are stored from TimingColumns::normal onwards, so an id becomes an index by
        // subtracting it.
        for (const auto id : { TimingColumns::normal, TimingColumns::dotted, TimingColumns::triplet, TimingColumns::seconds })
            EXPECT_EQ (EditorTestAccess::region (*editor, id).getBounds(), l.headerRegions[static_cast<size_t> (id - TimingColumns::normal)]) << id;
    }
}
}
