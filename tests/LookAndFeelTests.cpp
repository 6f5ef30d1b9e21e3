/*
 * Checks how the product's look and feel paints buttons, toggles and table headers by calling its
 * drawing methods directly on small images and comparing single pixels with colours worked out by
 * hand. A shared fixture holds the look and feel and the components; its helpers each return a
 * freshly painted image, and the tests probe that for fills, outlines, text and places that must
 * stay bare. Component sizes and states are set before a helper is called, because the drawing
 * reads them. The last test draws text with fonts from several sources and compares whole images
 * to tell which typeface was used.
 */
#include "editor/EmbeddedTypefaces.h"
#include "editor/JuceCompat.h"
#include "editor/OrbivexLookAndFeel.h"
#include "editor/Palette.h"
#include "editor/TableColumns.h"
#include "support/PixelProbe.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Where a linear gradient from p1 to p2 lands on the centre of pixel (x, y).
juce::Colour gradientAt (juce::Colour from, juce::Point<float> p1, juce::Colour to, juce::Point<float> p2, int x, int y)
{
    // The pixel centre is projected onto the line from p1 to p2, and the position along it is
    // clamped to the ends. From (1, 1) to (99, 29), pixel (50, 15) has offset (49.5, 14.5), so the
    // proportion is 5257 / 10388, about 0.51. The two points must differ, or the division is by
    // zero.
    const auto axis = p2 - p1;
    const auto offset = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - p1;
    const auto proportion = juce::jlimit (0.0f, 1.0f, offset.getDotProduct (axis) / axis.getDotProduct (axis));
    return from.interpolatedWith (to, proportion);
}

// A line of text drawn white on a clear image, and its ink: the sum of its coverage.
struct DrawnText
{
    // Starts fully transparent, so the alpha of a pixel after drawing in white is the text's
    // coverage there.
    juce::Image image;
    juce::int64 ink = 0;
};

// The image size, text and position are fixed, so two results differ only through the font they
// were drawn with. That is what makes comparing their ink or their pixels meaningful.
DrawnText drawLine (const juce::Font& font)
{
    DrawnText drawn { juce::Image (juce::Image::ARGB, 260, 40, true) };

    {
        // The inner scope ends the graphics context before the pixels are read back.
        juce::Graphics g (drawn.image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        // The 30 is the baseline, not the top of the text: it leaves room above for the glyphs and
        // 10 rows below for descenders.
        g.drawSingleLineText ("PROJECT BPM 120.00", 4, 30);
    }

    for (int y = 0; y < drawn.image.getHeight(); ++y)
        for (int x = 0; x < drawn.image.getWidth(); ++x)
            drawn.ink += drawn.image.getPixelAt (x, y).getAlpha();

    return drawn;
}

// Exact equality, with no tolerance, which suits two images drawn the same way by drawLine. The
// loops follow the size of the first image, so both must be equally large.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// GoogleTest builds a new fixture for each test, so sizes, captions and toggle states changed by
// one test never reach another. Within a test they do carry over from case to case.
struct LookAndFeelFixture : ::testing::Test
{
    LookAndFeelFixture()
    {
        // The list's element type is spelled out because the pointers are to different component
        // classes, from which no common type would be deduced.
        for (juce::Component* component : std::initializer_list<juce::Component*> { &textButton, &toggle, &narrowToggle, &header })
            component->setLookAndFeel (&lookAndFeel);

        // The coordinates in the tests are derived from these sizes. A 100 by 30 button, for
        // example, gives the fill (1, 1, 98, 28) and the text area (10, 4, 80, 22), so changing a
        // size here means working those out again.
        textButton.setSize (100, 30);
        toggle.setSize (200, 30);
        narrowToggle.setSize (20, 30);
        header.setSize (400, 28);
    }

    // A disabled button ignores new toggle states in recent JUCE, so the state goes in first.
    static void setState (juce::Button& button, bool on, bool enabled)
    {
        // The case before may have left the button disabled, so it is enabled while the toggle
        // state is set and only then given the state asked for.
        button.setEnabled (true);
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
    }

    // Both flags are passed straight to the drawing method, so no mouse events are needed to show
    // a state.
    juce::Image drawButtonBackground (bool highlighted, bool down)
    {
        auto image = makeCanvas (textButton.getWidth(), textButton.getHeight());
        juce::Graphics g (image);
        // The colour the framework passes in must not matter.
        lookAndFeel.drawButtonBackground (g, textButton, juce::Colours::red, highlighted, down);
        return image;
    }

    juce::Image drawButtonText (bool highlighted, bool down)
    {
        auto image = makeCanvas (textButton.getWidth(), textButton.getHeight());
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, textButton, highlighted, down);
        return image;
    }

    // The last argument to the drawing method is the pressed state, which stays false here; on and
    // enabled come from the button itself, so call setState first.
    juce::Image drawToggle (juce::ToggleButton& button, bool highlighted)
    {
        auto image = makeCanvas (button.getWidth(), button.getHeight());
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, button, highlighted, false);
        return image;
    }

    juce::Image drawHeaderBackground()
    {
        auto image = makeCanvas (header.getWidth(), header.getHeight());
        juce::Graphics g (image);
        lookAndFeel.drawTableHeaderBackground (g, header);
        return image;
    }

    // The id, title and size are handed over as arguments, so the header needs no columns of its
    // own and a test can try ids that no table has.
    juce::Image drawHeaderColumn (const juce::String& name, int columnId, int width, int height, bool over = false, bool down = false)
    {
        auto image = makeCanvas (width, height);
        juce::Graphics g (image);
        lookAndFeel.drawTableHeaderColumn (g, header, name, columnId, width, height, over, down, juce::TableHeaderComponent::sortedForwards);
        return image;
    }

    // Declared before the components so that it is destroyed after them: members go in reverse
    // order, and the components refer to it until they are gone.
    OrbivexLookAndFeel lookAndFeel;
    juce::TextButton textButton { "COPY TABLE" };
    juce::ToggleButton toggle { "USE HOST BPM" };
    juce::ToggleButton narrowToggle { "USE HOST BPM" };
    juce::TableHeaderComponent header;
};

TEST_F (LookAndFeelFixture, SetsItsColoursOverTheDarkScheme)
{
    // The values are compared as whole ARGB words, so a wrong alpha fails as well as a wrong hue.
    const struct
    {
        int colourId;
        juce::uint32 argb;
    } cases[] = {
        { juce::Slider::thumbColourId, 0xFF2BE4DC },
        { juce::Slider::trackColourId, 0xBF2BE4DC },
        { juce::Slider::backgroundColourId, 0xFF1A2C36 },
        { juce::Slider::textBoxBackgroundColourId, 0xFF08141D },
        { juce::Slider::textBoxTextColourId, 0xFFEEF7FA },
        { juce::Slider::textBoxOutlineColourId, 0x292BE4DC },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.colourId).toStdString());
        EXPECT_EQ (lookAndFeel.findColour (c.colourId).getARGB(), c.argb);
    }

    // Everything else keeps the base class's dark scheme.
    EXPECT_TRUE (lookAndFeel.getCurrentColourScheme() == juce::LookAndFeel_V4::getDarkColourScheme());

    // A plain instance of the base class supplies the expected colours, so the comparison follows
    // the framework's own defaults instead of repeating them here.
    const juce::LookAndFeel_V4 base;

    // The ids come from different enumerations, hence the casts: without a common type the braced
    // list would not compile.
    for (const auto colourId : { (int) juce::ScrollBar::thumbColourId, (int) juce::Label::textColourId, (int) juce::ListBox::backgroundColourId, (int) juce::TextButton::buttonOnColourId, (int) juce::TextButton::buttonColourId, (int) juce::TextButton::textColourOffId })
        EXPECT_EQ (lookAndFeel.findColour (colourId), base.findColour (colourId)) << juce::String::toHexString (colourId);
}

TEST_F (LookAndFeelFixture, ButtonBackgroundIsARoundedDiagonalGradientWithAnOutlineByState)
{
    // The two flags act separately. Being down decides the fill even under the mouse, while the
    // mouse alone decides the outline's alpha and thickness, so the last case joins the fill of
    // the third to the outline of the second.
    const struct
    {
        const char* name;
        bool highlighted, down;
        juce::uint32 topLeft, bottomRight;
        juce::uint8 outlineAlpha;
        float outlineThickness;
    } cases[] = {
        { "normal", false, false, 0xFF192B37, 0xFF0E1E29, 133, 1.0f },
        { "highlighted", true, false, 0xFF293A45, 0xFF1C2C36, 242, 1.4f },
        { "down", false, true, 0xFF374851, 0xFF2A3941, 133, 1.0f },
        { "down under the mouse", true, true, 0xFF374851, 0xFF2A3941, 242, 1.4f },
    };

    // The fill spans (1, 1, 98, 28): the gradient runs corner to corner of that.
    const juce::Point<float> gradientStart (1.0f, 1.0f), gradientEnd (99.0f, 29.0f);
    // Four points near the corners and one in the middle, all inside the rounded edge and clear of
    // the outline. Points away from the diagonal show that the gradient runs from corner to corner
    // and not straight down or across.
    const juce::Point<int> fillSamples[] = { { 5, 5 }, { 94, 5 }, { 50, 15 }, { 5, 24 }, { 94, 24 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = drawButtonBackground (c.highlighted, c.down);

        for (const auto p : fillSamples)
            EXPECT_TRUE (pixelIs (image, p.x, p.y, gradientAt (juce::Colour (c.topLeft), gradientStart, juce::Colour (c.bottomRight), gradientEnd, p.x, p.y), 2));

        // The outline is centred on the fill's edge, so the outermost pixel row and column get half of its thickness.
        const auto outline = Palette::cyan.withAlpha (c.outlineAlpha);
        // An outline 1.4 thick on the edge at y = 1 spans 0.3 to 1.7 and so covers 0.7 of row 0;
        // one 1.0 thick covers 0.5.
        const auto outerCoverage = c.outlineThickness * 0.5f;
        EXPECT_TRUE (pixelIs (image, 50, 0, blended (canvasColour(), outline, outerCoverage)));
        EXPECT_TRUE (pixelIs (image, 50, 29, blended (canvasColour(), outline, outerCoverage)));
        EXPECT_TRUE (pixelIs (image, 0, 15, blended (canvasColour(), outline, outerCoverage)));
        EXPECT_TRUE (pixelIs (image, 99, 15, blended (canvasColour(), outline, outerCoverage)));

        // Corner size 8 leaves the pixels just inside the bounds' corners bare.
        EXPECT_TRUE (pixelIs (image, 1, 1, canvasColour(), 0));
        // The nearest point of either pixel is 7 across and 7 down from the centre of its corner's
        // arc, about 9.9 away. The arc's radius of 8 plus half the thickest outline reaches only
        // 8.7.
        EXPECT_TRUE (pixelIs (image, 98, 28, canvasColour(), 0));
    }
}

TEST_F (LookAndFeelFixture, ButtonTextIsMintUnderTheMouseElseCyanWhateverTheButtonsState)
{
    // Only the highlighted flag changes the expected colour. Pressed, toggled on and disabled each
    // appear without it to show that they leave the text cyan, and disabled text is not dimmed.
    const struct
    {
        const char* name;
        bool highlighted, down, toggled, enabled;
        juce::Colour expected, other;
    } cases[] = {
        { "normal", false, false, false, true, Palette::cyan, Palette::mint },
        { "highlighted", true, false, false, true, Palette::mint, Palette::cyan },
        { "down", false, true, false, true, Palette::cyan, Palette::mint },
        { "down under the mouse", true, true, false, true, Palette::mint, Palette::cyan },
        { "toggled on", false, false, true, true, Palette::cyan, Palette::mint },
        { "disabled", false, false, false, false, Palette::cyan, Palette::mint },
        { "disabled under the mouse", true, false, false, false, Palette::mint, Palette::cyan },
    };

    // The button's own text colours would otherwise win.
    textButton.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    textButton.setColour (juce::TextButton::textColourOnId, juce::Colours::red);

    // The button's 100 by 30 bounds less 10 at each side and 4 at top and bottom.
    const juce::Rectangle<int> textArea (10, 4, 80, 22);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setState (textButton, c.toggled, c.enabled);

        const auto image = drawButtonText (c.highlighted, c.down);

        // Most edge pixels of small text are blends with the canvas, so the test asks for just a
        // few pixels near the full colour.
        EXPECT_GT (countPixelsNear (image, textArea, c.expected), 10);
        // The whole image is searched here, not only the text area, so text in the wrong colour is
        // found wherever it lands.
        EXPECT_EQ (countPixelsNear (image, image.getBounds(), c.other, 40), 0);
        EXPECT_TRUE (textArea.contains (paintedBounds (image)));
    }
}

TEST_F (LookAndFeelFixture, ButtonTextTooWideStaysOnOneLineInsideItsArea)
{
    textButton.setButtonText ("A MUCH LONGER CAPTION THAN THE BUTTON");
    const auto image = drawButtonText (false, false);

    const auto painted = paintedBounds (image);
    EXPECT_TRUE (juce::Rectangle<int> (10, 4, 80, 22).contains (painted)) << painted.toString();
    // The text area is 22 high, so a caption wrapped onto a second line could still lie inside it;
    // the tighter limit on height is there to catch that.
    EXPECT_LE (painted.getHeight(), 15) << painted.toString();
}

TEST_F (LookAndFeelFixture, ToggleDrawsARoundedBoxWithATickWhenOnAndItsLabelBeside)
{
    // The fill of a ticked box is translucent, so its expected colour is worked out over the
    // canvas. The unticked fill is opaque and needs no blending.
    const auto onFill = blended (canvasColour(), Palette::cyan.withAlpha ((juce::uint8) 235));
    const juce::Colour offFill (0xFF293A45);
    const auto disabledText = blended (canvasColour(), juce::Colour (0x739EAFB8));

    // The mouse changes the outline of an unticked box only, from alpha 0x99 to 0xF2; a ticked one
    // keeps its mint outline. Disabling changes the label's colour and leaves the box as it was.
    const struct
    {
        const char* name;
        bool on, highlighted, enabled;
        juce::Colour fill, outline, text;
    } cases[] = {
        { "off", false, false, true, offFill, juce::Colour (0x999EAFB8), Palette::ice },
        { "off under the mouse", false, true, true, offFill, juce::Colour (0xF29EAFB8), Palette::ice },
        { "on", true, false, true, onFill, Palette::mint, Palette::ice },
        { "on under the mouse", true, true, true, onFill, Palette::mint, Palette::ice },
        { "on and disabled", true, false, false, onFill, Palette::mint, disabledText },
        { "off and disabled", false, false, false, offFill, juce::Colour (0x999EAFB8), disabledText },
    };

    // Box (2, 2, 20, 26) with corner 5; these lie well inside it and clear of the tick.
    const juce::Point<int> fillSamples[] = { { 5, 5 }, { 18, 5 }, { 5, 25 }, { 18, 25 } };
    // Pixels the tick's two strokes cover completely.
    const juce::Point<int> tickSamples[] = { { 8, 17 }, { 13, 15 } };
    // Begins at column 24, right of the box and its outline, so whatever is painted in it belongs
    // to the label.
    const juce::Rectangle<int> labelRegion (24, 0, 176, 30);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setState (toggle, c.on, c.enabled);

        const auto image = drawToggle (toggle, c.highlighted);

        for (const auto p : fillSamples)
            EXPECT_TRUE (pixelIs (image, p.x, p.y, c.fill));

        // The same pixels are probed when the box is off, where they must show the plain fill:
        // this proves that the tick is absent.
        for (const auto p : tickSamples)
            EXPECT_TRUE (pixelIs (image, p.x, p.y, c.on ? Palette::abyss : c.fill));

        // The 1.1 outline is centred on the box edge at x = 2, covering 0.55 of column 1.
        EXPECT_TRUE (pixelIs (image, 1, 15, blended (canvasColour(), c.outline, 0.55f)));
        // Across the box the outline runs from 1.45 to 22.55, so columns 0 and 23 are the nearest
        // that it leaves untouched.
        EXPECT_TRUE (pixelIs (image, 0, 15, canvasColour(), 0));
        EXPECT_TRUE (pixelIs (image, 23, 15, canvasColour(), 0));

        // The label may start anywhere in a range of three columns, which leaves room for the
        // blank space before the first glyph.
        const auto label = paintedBounds (image, labelRegion);
        EXPECT_GE (label.getX(), 31) << label.toString();
        EXPECT_LE (label.getX(), 33) << label.toString();
        EXPECT_GT (countPixelsNear (image, labelRegion, c.text), 5);

        if (! c.enabled)
        {
            // The soft edges of ice text blend towards the canvas and could pass for the dimmed
            // colour, so the check above is not enough: full ice must be missing too.
            EXPECT_EQ (countPixelsNear (image, labelRegion, Palette::ice, 40), 0);
        }
    }
}

TEST_F (LookAndFeelFixture, NarrowToggleShrinksItsBoxAndDrawsNoLabel)
{
    narrowToggle.setToggleState (true, juce::dontSendNotification);
    const auto image = drawToggle (narrowToggle, false);

    // s = 20: box (2, 2, 16, 26), so the last column stays bare and there is no room for text.
    EXPECT_TRUE (pixelIs (image, 10, 5, blended (canvasColour(), Palette::cyan.withAlpha ((juce::uint8) 235))));
    // The box's right edge is at x = 18, so the outline ends at 18.55 and covers 0.55 of this
    // column.
    EXPECT_TRUE (pixelIs (image, 18, 15, blended (canvasColour(), Palette::mint, 0.55f)));
    EXPECT_TRUE (paintedBounds (image, { 19, 0, 1, 30 }).isEmpty());
    EXPECT_TRUE (paintedBounds (image, { 0, 0, 20, 1 }).isEmpty());
}

TEST_F (LookAndFeelFixture, TableHeaderBackgroundIsAVerticalGradientOverAFaintBottomLine)
{
    const juce::Colour top (0xFF142A39), bottom (0xFF0B1924);
    const auto line = Palette::cyan.withAlpha ((juce::uint8) 61);

    // Two sizes show that the gradient stretches with the height and that the line keeps to the
    // bottom edge.
    for (const auto size : { juce::Point<int> (400, 28), juce::Point<int> (250, 40) })
    {
        SCOPED_TRACE (size.toString());
        header.setSize (size.x, size.y);
        const auto image = drawHeaderBackground();
        const auto height = (float) size.y;
        // The gradient is vertical, so x drops out of the projection and 0 serves for every
        // column.
        const auto gradientRow = [&] (int y) { return gradientAt (top, {}, bottom, { 0.0f, height }, 0, y); };

        for (const auto x : { 0, size.x / 2, size.x - 1 })
        {
            // Row H - 3 is the last one clear of the line: row 25 at a height of 28, where the
            // line touches rows 26 and 27.
            for (const auto y : { 0, size.y / 2, size.y - 3 })
                EXPECT_TRUE (pixelIs (image, x, y, gradientRow (y), 2));

            // The 1-pixel line is centred on y = H - 1, so it half covers the last two rows.
            EXPECT_TRUE (pixelIs (image, x, size.y - 2, blended (gradientRow (size.y - 2), line, 0.5f), 2));
            EXPECT_TRUE (pixelIs (image, x, size.y - 1, blended (gradientRow (size.y - 1), line, 0.5f), 2));
        }
    }
}

// The id alone decides: a title's text says nothing of its table.
TEST_F (LookAndFeelFixture, TableHeaderTitlesTakeTheirColourFromTheirColumnId)
{
    // Two cases carry a title that belongs to the other table and must still take the colour of
    // their id. The ids just past the last timing column and the last octave fall back to ice,
    // which pins down the end of each range.
    const struct
    {
        int columnId;
        const char* name;
        juce::Colour expected;
    } cases[] = {
        { TimingColumns::noteValue, "NOTE VALUE", Palette::ice },
        { TimingColumns::normal, "NORMAL", Palette::mint },
        { TimingColumns::dotted, "DOTTED", Palette::amber },
        { TimingColumns::triplet, "TRIPLET", Palette::violet },
        { TimingColumns::seconds, "SECONDS", Palette::mint },
        { TimingColumns::seconds + 1, "EXTRA", Palette::ice },
        { TimingColumns::normal, "OCTAVE 1", Palette::mint },
        { NoteChartColumns::noteName, "NOTE", Palette::ice },
        { NoteChartColumns::firstOctave, "OCTAVE 0", Palette::amber },
        { NoteChartColumns::firstOctave + 8, "OCTAVE 8", Palette::amber },
        { NoteChartColumns::firstOctave + 3, "NORMAL", Palette::amber },
        { NoteChartColumns::firstOctave + 9, "OCTAVE 9", Palette::ice },
    };

    const juce::Colour titleColours[] = { Palette::ice, Palette::mint, Palette::amber, Palette::violet };
    const juce::Rectangle<int> textArea (10, 3, 100, 22);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.columnId) + " " + c.name);
        const auto image = drawHeaderColumn (c.name, c.columnId, 120, 28);

        EXPECT_GT (countPixelsNear (image, textArea, c.expected), 5);

        for (const auto other : titleColours)
        {
            if (other != c.expected)
            {
                // The search takes in the accent bar and the separator as well as the title, so
                // neither may come close to another title colour.
                EXPECT_EQ (countPixelsNear (image, image.getBounds(), other, 40), 0) << other.toDisplayString (true);
            }
        }
    }
}

TEST_F (LookAndFeelFixture, TableHeaderTitleIsLeftAlignedInTheFirstColumnAndCentredElsewhere)
{
    // Rows above the accent bar and columns left of the separator hold only the title.
    const juce::Rectangle<int> titleRegion (0, 0, 119, 23);

    for (const auto firstId : { static_cast<int> (TimingColumns::noteValue), static_cast<int> (NoteChartColumns::noteName) })
    {
        const auto first = paintedBounds (drawHeaderColumn ("NOTE", firstId, 120, 28), titleRegion);
        // The text area starts at x = 10; the two further columns allow for space before the first
        // glyph.
        EXPECT_GE (first.getX(), 10) << firstId << " " << first.toString();
        EXPECT_LE (first.getX(), 12) << firstId << " " << first.toString();
        EXPECT_LT (first.getRight(), 60) << firstId << " " << first.toString();
    }

    const auto other = paintedBounds (drawHeaderColumn ("NOTE", 3, 120, 28), titleRegion);
    // The area runs from 10 to 110, so a centred title leaves equal gaps on both sides: one
    // painted from 40 to 80 would leave 30 and 30. Rounding and glyph spacing may put them 2
    // apart.
    EXPECT_NEAR (other.getX() - 10, 110 - other.getRight(), 2) << other.toString();
    EXPECT_GT (other.getX(), 30) << other.toString();
}

TEST_F (LookAndFeelFixture, TableHeaderAccentBarSitsCentredUnderValueColumnsOnly)
{
    // The bar is centred in a text area that starts at x = 10. For a width of 100 it begins at 10
    // + (100 - 45) / 2 = 37.5 and ends at 82.5, so columns 38 to 81 are full, 37 and 82 are half
    // covered, and 36 and 83 are bare. For 280 it begins at 10 + (280 - 70) / 2 = 115 and ends at
    // 185, on whole pixels, so the bare columns adjoin it.
    const struct
    {
        int columnId, width, height;
        int barLeft, barRight, barTopRow; // fully covered columns barLeft..barRight - 1; the bar straddles two rows
        int bareLeft, bareRight; // the nearest columns either side it must not touch
    } cases[] = {
        // Text area 100 wide: L = 45 from x = 37.5, y = 23.5.
        { 2, 120, 28, 38, 82, 23, 36, 83 },
        // Text area 280 wide: L = 70 from x = 115.
        { 5, 300, 28, 115, 185, 23, 114, 185 },
        // Text area 34 high: the strip is its last 2 rows, 35 and 36.
        { 4, 120, 40, 38, 82, 35, 36, 83 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.columnId) + " " + juce::String (c.width) + "x" + juce::String (c.height));
        // The bar takes the colour of its column's title at alpha 166. Being 1 pixel thick from y
        // = 23.5, it half covers two rows, hence the 0.5 in the blend below.
        const auto colour = (c.columnId == 4 ? Palette::violet : Palette::mint).withAlpha ((juce::uint8) 166);
        const auto image = drawHeaderColumn ("X", c.columnId, c.width, c.height);

        for (const auto y : { c.barTopRow, c.barTopRow + 1 })
        {
            // The end columns are clipped by the bar's rounded corners; sample just inside them.
            for (const auto x : { c.barLeft + 1, (c.barLeft + c.barRight) / 2, c.barRight - 2 })
                EXPECT_TRUE (pixelIs (image, x, y, blended (canvasColour(), colour, 0.5f)));

            EXPECT_TRUE (pixelIs (image, c.bareLeft, y, canvasColour(), 0));
            EXPECT_TRUE (pixelIs (image, c.bareRight, y, canvasColour(), 0));
        }

        // Nothing may be painted under the bar. The last column is left out because the separator
        // is drawn there.
        EXPECT_TRUE (paintedBounds (image, { 0, c.barTopRow + 2, c.width - 1, c.height - c.barTopRow - 2 }).isEmpty());
    }

    // The bottom 8 rows must be empty for the first column of either table, which has a title but
    // no bar.
    for (const auto firstId : { static_cast<int> (TimingColumns::noteValue), static_cast<int> (NoteChartColumns::noteName) })
        EXPECT_TRUE (paintedBounds (drawHeaderColumn ("X", firstId, 120, 28), { 0, 20, 119, 8 }).isEmpty()) << firstId;
}

TEST_F (LookAndFeelFixture, TableHeaderColumnShadesUnderTheMouse)
{
    // Pressed wins over hovered: with both flags set the shade is the pressed one alone, not the
    // two added together.
    const struct
    {
        const char* name;
        bool over, down;
        juce::Colour shade;
    } cases[] = {
        { "idle", false, false, juce::Colours::transparentWhite },
        { "under the mouse", true, false, juce::Colour (0x09FFFFFF) },
        { "pressed", false, true, juce::Colour (0x12FFFFFF) },
        { "pressed under the mouse", true, true, juce::Colour (0x12FFFFFF) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = drawHeaderColumn ("NOTE", 1, 120, 28, c.over, c.down);
        const auto shaded = blended (canvasColour(), c.shade);

        // The points lie near two opposite corners and at the top centre, away from the title, the
        // bar and the separator, so they show the shade by itself across the column.
        for (const auto p : { juce::Point<int> (2, 2), juce::Point<int> (115, 26), juce::Point<int> (60, 1) })
            EXPECT_TRUE (pixelIs (image, p.x, p.y, shaded, 1));
    }
}

TEST_F (LookAndFeelFixture, TableHeaderColumnSeparatorNeedsMoreThanTwelvePixels)
{
    const auto separator = blended (canvasColour(), Palette::slate.withAlpha ((juce::uint8) 191));

    // The line leaves 6 rows free at each end, so it covers rows 6 to H - 7: 6 to 21 at a height
    // of 28, and the single row 6 at 13. At 12 nothing is left, and the pair 0 and -1 makes the
    // test below false for every row.
    const struct
    {
        int height;
        int firstRow, lastRow; // rows of the line at x = width - 1, none if lastRow < firstRow
    } cases[] = {
        { 28, 6, 21 },
        { 40, 6, 33 },
        { 13, 6, 6 },
        { 12, 0, -1 },
        { 8, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        const auto image = drawHeaderColumn ("OCTAVE 4", 6, 120, c.height);

        for (int y = 0; y < c.height; ++y)
        {
            const auto onLine = y >= c.firstRow && y <= c.lastRow;
            EXPECT_TRUE (pixelIs (image, 119, y, onLine ? separator : canvasColour(), onLine ? 1 : 0));
            // The neighbouring column stays bare over the full height, so the separator is exactly
            // one pixel wide.
            EXPECT_TRUE (pixelIs (image, 118, y, canvasColour(), 0));
        }
    }
}

// Every way the product makes a font, bold or not, draws the face it asks for: the editor's labels
// take theirs from the look and feel, which hands each label's font back in the product's typeface.
TEST_F (LookAndFeelFixture, BoldFontsDrawTheBoldFaceAndPlainOnesTheBookFace)
{
    // Being constexpr, it can be read in the lambdas below that capture nothing.
    constexpr float height = 20.0f;

    // Asks the look and feel for the font directly, as the label is never shown. The font is
    // returned by value and so outlives the temporary label.
    const auto labelFont = [this] (int style) {
        juce::Label label;
        label.setFont (makeDefaultFont (height, style));
        return lookAndFeel.getLabelFont (label);
    };

    const struct
    {
        const char* name;
        // Holds a function so that lambdas of different types fit in one table, and each font is
        // made inside its own case's trace.
        std::function<juce::Font()> font;
        bool bold;
    } cases[] = {
        { "makeDefaultFont, bold", [] { return makeDefaultFont (height, juce::Font::bold); }, true },
        { "makeDefaultFont, plain", [] { return makeDefaultFont (height, juce::Font::plain); }, false },
        { "withEmbeddedTypeface of a bold product font", [] { return withEmbeddedTypeface (makeDefaultFont (height, juce::Font::bold)); }, true },
        { "withEmbeddedTypeface of a plain product font", [] { return withEmbeddedTypeface (makeDefaultFont (height, juce::Font::plain)); }, false },
        { "withEmbeddedTypeface of a bold system font", [] { return withEmbeddedTypeface (fontOfHeight (height).boldened()); }, true },
        { "a bold label's font from the look and feel", [&] { return labelFont (juce::Font::bold); }, true },
        { "a plain label's font from the look and feel", [&] { return labelFont (juce::Font::plain); }, false },
    };

    const auto& faces = *EmbeddedTypefaces::getInstance();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto font = c.font();
        const auto drawn = drawLine (font);
        // Both references start from the font under test and replace only its typeface, so height
        // and the other settings match and any difference in pixels comes from the face.
        const auto book = drawLine (withTypeface (font, faces.getTypeface (false)));
        const auto bold = drawLine (withTypeface (font, faces.getTypeface (true)));

        // Bold must have more than 1.2 times the ink of the book face: for 1000 of book ink, 1201
        // passes and 1200 does not. If the two faces drew alike, the comparison below would pass
        // whichever one was used.
        EXPECT_GT (bold.ink * 5, book.ink * 6) << "the bold face draws no heavier than the book face";
        EXPECT_TRUE (samePixels (drawn.image, (c.bold ? bold : book).image))
            << "ink " << drawn.ink << ", the book face's " << book.ink << ", the bold face's " << bold.ink;
    }
}
}
