/*
 * Paints an emblem of concentric rings, a triangle, a diamond and an eye, with dots in orbit
 * around them. Everything is placed from one centre and one radius, worked out from the
 * component's bounds at each paint, so the shapes scale together and no state is kept between
 * paints. Later shapes cover earlier ones, so the drawing order is part of the design.
 */
#include "editor/ZarnithLogoComponent.h"

#include "editor/Palette.h"

#include <cmath>

namespace
{
constexpr float emblemMargin = 7.0f;
// The radius is this share of the shorter side left inside the margin: a 114 by 114 component
// leaves 100 by 100, and so a radius of 43.
constexpr float emblemRadiusFraction = 0.43f;

// Sizes below are fractions of the emblem radius.
constexpr float innerRingRadius = 0.72f;
constexpr float triangleApexRise = 1.04f;
constexpr float triangleBaseDrop = 0.72f;
// The base corners lie about 1.18 radii from the centre, outside the outer ring. At a radius of 43
// they are 40 pixels to either side, still within the 50 available.
constexpr float triangleHalfBase = 0.93f;
constexpr float diamondHalfWidth = 0.58f;
constexpr float eyeHalfWidth = 0.55f;
constexpr float eyeControlX = 0.24f;
// The curve does not reach its control points: each lid peaks at three quarters of this height,
// 0.225 of the radius.
constexpr float eyeControlY = 0.3f;
constexpr float pupilRadius = 0.115f;
constexpr float pupilCoreRadius = 0.043f;
// Lies between the inner ring at 0.72 and the outer ring at 1.
constexpr float dotOrbitRadius = 0.87f;

// Stroke widths and the dot diameter are in pixels and do not grow with the emblem.
constexpr float outerRingThickness = 1.0f;
constexpr float innerRingThickness = 0.8f;
constexpr float outlineStrokeThickness = 1.35f;
constexpr float diamondStrokeThickness = 1.65f;
constexpr float dotDiameter = 3.0f;
constexpr int numDots = 8;

// Opacities out of 255: the disc's 26 is about a tenth.
constexpr juce::uint8 discAlpha = 26;
constexpr juce::uint8 ringAlpha = 66;
constexpr juce::uint8 triangleAlpha = 199;
constexpr juce::uint8 diamondAlpha = 224;
constexpr juce::uint8 eyeAlpha = 189;
constexpr juce::uint8 dotAlpha = 173;

juce::Rectangle<float> circleBounds (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}
}

ZarnithLogoComponent::ZarnithLogoComponent() { setInterceptsMouseClicks (false, false); }

void ZarnithLogoComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (emblemMargin);
    const auto centre = area.getCentre();
    const auto cx = centre.x;
    const auto cy = centre.y;
    const auto r = emblemRadiusFraction * juce::jmin (area.getWidth(), area.getHeight());

    g.setColour (Palette::cyan.withAlpha (discAlpha));
    g.fillEllipse (circleBounds (centre, r));

    g.setColour (Palette::cyan.withAlpha (ringAlpha));
    g.drawEllipse (circleBounds (centre, r), outerRingThickness);
    g.drawEllipse (circleBounds (centre, innerRingRadius * r), innerRingThickness);

    juce::Path triangle;
    triangle.addTriangle (cx, cy - triangleApexRise * r, cx - triangleHalfBase * r, cy + triangleBaseDrop * r, cx + triangleHalfBase * r, cy + triangleBaseDrop * r);
    g.setColour (Palette::cyan.withAlpha (triangleAlpha));
    g.strokePath (triangle, juce::PathStrokeType (outlineStrokeThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The diamond's top and bottom corners sit on the inner ring.
    juce::Path diamond;
    // The corners run top, left, bottom, right; another order could make the outline cross itself.
    diamond.addQuadrilateral (cx, cy - innerRingRadius * r, cx - diamondHalfWidth * r, cy, cx, cy + innerRingRadius * r, cx + diamondHalfWidth * r, cy);
    g.setColour (Palette::mint.withAlpha (diamondAlpha));
    g.strokePath (diamond, juce::PathStrokeType (diamondStrokeThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    juce::Path eye;
    eye.startNewSubPath (cx - eyeHalfWidth * r, cy);
    // The upper lid runs from the left corner to the right, and the next curve returns beneath it,
    // which makes one closed outline.
    eye.cubicTo (cx - eyeControlX * r, cy - eyeControlY * r, cx + eyeControlX * r, cy - eyeControlY * r, cx + eyeHalfWidth * r, cy);
    eye.cubicTo (cx + eyeControlX * r, cy + eyeControlY * r, cx - eyeControlX * r, cy + eyeControlY * r, cx - eyeHalfWidth * r, cy);
    eye.closeSubPath();
    g.setColour (Palette::violet.withAlpha (eyeAlpha));
    g.strokePath (eye, juce::PathStrokeType (outlineStrokeThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (Palette::mint);
    g.fillEllipse (circleBounds (centre, pupilRadius * r));

    // The dark core goes over the mint disc and leaves a ring of it showing, so it has to be drawn
    // second.
    g.setColour (Palette::abyss);
    g.fillEllipse (circleBounds (centre, pupilCoreRadius * r));

    for (int i = 0; i < numDots; ++i)
    {
        // Eight dots sit 45 degrees apart, starting at the right. As y grows downwards they run
        // clockwise: dot 2 is straight below the centre. Even dots, on the axes, are mint and odd
        // ones, on the diagonals, violet.
        const auto angle = (float) i * juce::MathConstants<float>::twoPi / (float) numDots;
        const juce::Point<float> dotCentre (cx + dotOrbitRadius * r * std::cos (angle), cy + dotOrbitRadius * r * std::sin (angle));

        g.setColour ((i % 2 == 0 ? Palette::mint : Palette::violet).withAlpha (dotAlpha));
        g.fillEllipse (circleBounds (dotCentre, 0.5f * dotDiameter));
    }
}
