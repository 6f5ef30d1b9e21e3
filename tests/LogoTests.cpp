/*
 * Paints the logo into an off-screen image of the component's own size and probes pixels at
 * positions worked out from the emblem's geometry. The fixture supplies the painted image and the
 * layered colours, expectPixels checks the places that must be marked, and paintedBounds checks
 * the regions that must stay bare. Expected colours are built in painting order, canvas first,
 * then disc, then the shape on top. The last test leaves painting aside and checks that the mouse
 * passes through.
 */
#include "editor/Palette.h"
#include "editor/ZarnithLogoComponent.h"
#include "support/PixelProbe.h"

#include <gtest/gtest.h>

namespace
{

struct LogoFixture : ::testing::Test
{
    // Calls paint directly, with no window or parent, so image and component coordinates are the
    // same. The size is set first because the geometry follows from it.
    juce::Image paintAt (int width, int height)
    {
        logo.setSize (width, height);
        auto image = makeCanvas (width, height);
        juce::Graphics g (image);
        logo.paint (g);
        return image;
    }

    ZarnithLogoComponent logo;

    // An opaque mix of canvas and cyan, ready to serve as the background for the shapes above it.
    // The uint8 cast picks the withAlpha overload that counts from 0 to 255 rather than the float
    // one from 0 to 1.
    const juce::Colour disc = blended (canvasColour(), Palette::cyan.withAlpha ((juce::uint8) 26));
    // The dot colours stay translucent, since they are laid over the disc in some tests and over
    // one another in the tiny one.
    const juce::Colour mintDot = Palette::mint.withAlpha ((juce::uint8) 173);
    const juce::Colour violetDot = Palette::violet.withAlpha ((juce::uint8) 173);
};

struct PixelCase
{
    const char* what;
    int x, y;
    juce::Colour expected;
    // Used when a row gives no tolerance of its own; the two eye rows end in 8.
    int tolerance = 3;
};

void expectPixels (const juce::Image& image, std::initializer_list<PixelCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (pixelIs (image, c.x, c.y, c.expected, c.tolerance));
    }
}

// Samples are chosen so that a shape covers the whole pixel or misses it. Pixel (49, 49) reaches
// at most 1.41 from the centre, inside the core's 1.59. Dot 0 spans x = 80.67 to 83.67, so column
// 82 is full while columns 79 and 84 show the bare disc.
TEST_F (LogoFixture, SquareEmblemHasItsPupilDiscAndDotsWhereTheGeometryPutsThem)
{
    // 100 x 100: r = 36.98 about (50, 50); pupil radius 4.25, core radius 1.59, dots 3 across on radius 32.17.
    const auto image = paintAt (100, 100);

    expectPixels (image,
                  {
                      { "core", 49, 49, Palette::abyss },
                      { "core", 50, 49, Palette::abyss },
                      { "core", 49, 50, Palette::abyss },
                      { "core", 50, 50, Palette::abyss },
                      { "pupil right", 52, 49, Palette::mint },
                      { "pupil left", 46, 50, Palette::mint },
                      { "pupil below", 50, 52, Palette::mint },
                      { "disc inside the diamond below the eye", 50, 65, disc },
                      { "disc inside the eye left of the pupil", 35, 50, disc },
                      { "dot 0 at (82.173, 50)", 82, 50, blended (disc, mintDot) },
                      { "dot 0 upper half", 82, 49, blended (disc, mintDot) },
                      { "disc just inside dot 0", 79, 50, disc },
                      { "disc just outside dot 0", 84, 50, disc },
                      { "dot 1 at (72.75, 72.75)", 72, 72, blended (disc, violetDot) },
                      { "dot 2 at (50, 82.173)", 50, 82, blended (disc, mintDot) },
                      { "disc just inside dot 2", 50, 79, disc },
                      { "disc just outside dot 2", 50, 84, disc },
                      // The curve is flattened into chords before stroking, which moves the line slightly inward here.
                      { "eye, upper curve", 50, 41, blended (disc, Palette::violet.withAlpha ((juce::uint8) 189)), 8 },
                      { "eye, lower curve", 50, 58, blended (disc, Palette::violet.withAlpha ((juce::uint8) 189)), 8 },
                      { "diamond, upper left edge", 43, 31, blended (disc, Palette::mint.withAlpha ((juce::uint8) 224)) },
                      { "diamond, upper right edge", 56, 31, blended (disc, Palette::mint.withAlpha ((juce::uint8) 224)) },
                      { "disc beyond the diamond's left corner at 28.55", 26, 50, disc },
                      { "disc beyond the diamond's right corner at 71.45", 73, 50, disc },
                      { "triangle base", 40, 76, blended (disc, Palette::cyan.withAlpha ((juce::uint8) 199)) },
                      { "triangle base", 60, 76, blended (disc, Palette::cyan.withAlpha ((juce::uint8) 199)) },
                      // The outer ring straddles the disc's edge at 13.02 and 86.98; these columns get 0.48 of it.
                      { "outer ring, left", 12, 50, blended (canvasColour(), Palette::cyan.withAlpha ((juce::uint8) 66), 0.48f) },
                      { "outer ring, right", 87, 50, blended (canvasColour(), Palette::cyan.withAlpha ((juce::uint8) 66), 0.48f) },
                  });

    // The disc and its ring end at 13.02 from each side; the triangle's corners stay inside that box.
    for (const auto corner : { juce::Point<int> (0, 0), juce::Point<int> (87, 0), juce::Point<int> (0, 87), juce::Point<int> (87, 87) })
        EXPECT_TRUE (paintedBounds (image, { corner.x, corner.y, 13, 13 }).isEmpty()) << corner.toString();
}

TEST_F (LogoFixture, TriangleApexRisesAboveTheDisc)
{
    const auto image = paintAt (100, 100);

    // Apex at (50, 11.54), above the outer ring's top at 12.52: only the triangle reaches row 11.
    const auto apex = image.getPixelAt (50, 11);
    // The tip covers row 11 only in part, so its exact colour is not predicted: green must stand
    // clearly above the canvas, and the next check keeps red below green.
    EXPECT_GT (apex.getGreen() - canvasColour().getGreen(), 60) << apex.toDisplayString (true);
    EXPECT_LT (apex.getRed(), apex.getGreen()) << apex.toDisplayString (true);
    EXPECT_TRUE (paintedBounds (image, { 0, 0, 100, 9 }).isEmpty());
}

// The shorter side sets the radius: 80 less a margin of 14 gives 66, and the width of 200 merely
// moves the centre. Dots 0, 2, 4 and 6 lie right, below, left and above at the same distance of
// 24.69, which an emblem stretched to the width would not give.
TEST_F (LogoFixture, WideComponentKeepsTheEmblemCircularAndCentred)
{
    // 200 x 80: r = 0.43 x 66 = 28.38 about (100, 40).
    const auto image = paintAt (200, 80);

    expectPixels (image,
                  {
                      { "pupil right", 102, 39, Palette::mint },
                      { "pupil left", 97, 40, Palette::mint },
                      { "pupil above", 100, 37, Palette::mint },
                      { "pupil below", 99, 42, Palette::mint },
                      { "dot 0 at (124.69, 40)", 124, 40, blended (disc, mintDot) },
                      { "dot 2 at (100, 64.69)", 100, 64, blended (disc, mintDot) },
                      { "dot 4 at (75.31, 40)", 75, 40, blended (disc, mintDot) },
                      { "dot 6 at (100, 15.31)", 100, 15, blended (disc, mintDot) },
                  });

    // Nothing beyond the ring (28.38 plus half its stroke) to the sides, nor above the apex or below the ring.
    EXPECT_TRUE (paintedBounds (image, { 0, 0, 70, 80 }).isEmpty());
    // The ring ends near x = 128.9, so columns from 131 on are bare.
    EXPECT_TRUE (paintedBounds (image, { 131, 0, 69, 80 }).isEmpty());
    // The apex is about 1.04 radii above the centre, at y = 10.5, which leaves rows 0 to 8 empty.
    EXPECT_TRUE (paintedBounds (image, { 0, 0, 200, 9 }).isEmpty());
    EXPECT_TRUE (paintedBounds (image, { 0, 70, 200, 10 }).isEmpty());
}

TEST_F (LogoFixture, TinyComponentCollapsesToASpotOfDotsAtTheCentre)
{
    // r = 0: every shape sits on the centre; only the eight 3-pixel dots leave a mark there.
    auto spot = canvasColour();

    // The order counts: each translucent dot tints what the earlier ones left, and the violet dot
    // 7 comes last.
    for (int i = 0; i < 8; ++i)
        spot = spot.overlaidWith (i % 2 == 0 ? mintDot : violetDot);

    // The margin takes 7 pixels from the left and top even when fewer than 14 are there, so a
    // width of 10 puts the spot at x = 7 and not at the middle, 5.
    const struct
    {
        int width, height, cx, cy;
    } cases[] = {
        { 14, 14, 7, 7 },
        { 10, 40, 7, 20 },
        { 40, 12, 20, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        const auto image = paintAt (c.width, c.height);

        // The four pixels that meet at the centre reach 1.41 from it, inside a dot's radius of
        // 1.5, so they are fully covered.
        for (const auto dx : { -1, 0 })
            for (const auto dy : { -1, 0 })
                EXPECT_TRUE (pixelIs (image, c.cx + dx, c.cy + dy, spot));

        // A dot about 7 spans 5.5 to 8.5 and so touches columns 5 to 8, exactly this 4-pixel box.
        EXPECT_TRUE (juce::Rectangle<int> (c.cx - 2, c.cy - 2, 4, 4).contains (paintedBounds (image))) << paintedBounds (image).toString();
    }
}

TEST_F (LogoFixture, ClicksFallThroughToTheComponentBeneath)
{
    // Both start as true, so a getter that left them untouched would fail the checks.
    bool allowsClicks = true, allowsClicksOnChildren = true;
    logo.getInterceptsMouseClicks (allowsClicks, allowsClicksOnChildren);
    EXPECT_FALSE (allowsClicks);
    EXPECT_FALSE (allowsClicksOnChildren);

    juce::Component panel;
    panel.setBounds (0, 0, 300, 200);
    // getComponentAt finds nothing in an invisible component, so the panel must be marked visible
    // even though it is never put on screen.
    panel.setVisible (true);
    panel.addAndMakeVisible (logo);
    logo.setBounds (20, 20, 100, 100);

    // hitTest takes the logo's own coordinates: its (50, 50) is the panel's (70, 70), as the logo
    // sits at (20, 20).
    EXPECT_FALSE (logo.hitTest (50, 50));
    EXPECT_EQ (panel.getComponentAt (70, 70), &panel);

    // The logo belongs to the fixture and outlives the local panel, so it is detached first.
    panel.removeChildComponent (&logo);
}
}
