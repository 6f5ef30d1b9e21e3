#include "Pictures.h"
#include "Raster.h"

#include <cmath>
#include <vector>

namespace
{
// The glyph is designed on a 256-unit square; y grows downwards.
constexpr float designSize = 256.0f;
constexpr float centreX = 128.0f;

struct StrokePoint
{
    juce::Point<float> position;
    float width;
};

// Closed outline of a stroke whose width varies along it, with round ends.
juce::Path outlineStroke (const std::vector<StrokePoint>& points)
{
    juce::Path path;
    const auto count = points.size();

    if (count < 2)
        return path;

    std::vector<juce::Point<float>> left, right;

    for (size_t i = 0; i < count; ++i)
    {
        const auto before = points[i == 0 ? 0 : i - 1].position;
        const auto after = points[i + 1 < count ? i + 1 : i].position;
        auto tangent = after - before;
        tangent /= std::max (1.0e-6f, tangent.getDistanceFromOrigin());
        const juce::Point<float> normal { -tangent.y, tangent.x };
        left.push_back (points[i].position + normal * (points[i].width * 0.5f));
        right.push_back (points[i].position - normal * (points[i].width * 0.5f));
    }

    path.startNewSubPath (left.front());

    for (size_t i = 1; i < count; ++i)
        path.lineTo (left[i]);

    for (size_t i = count; i-- > 0;)
        path.lineTo (right[i]);

    path.closeSubPath();

    for (const auto* end : { &points.front(), &points.back() })
        path.addEllipse (end->position.x - end->width * 0.5f, end->position.y - end->width * 0.5f, end->width, end->width);

    return path;
}

// A volute: starts at `start` heading along `heading`, winds clockwise on screen round a centre
// on its right-hand side and tightens towards it.
void appendScroll (std::vector<StrokePoint>& points, juce::Point<float> start, juce::Point<float> heading, float radius, float turns, float startWidth, float endWidth)
{
    const juce::Point<float> toCentre { -heading.y, heading.x };
    const auto centre = start + toCentre * radius;
    const auto startAngle = std::atan2 (start.y - centre.y, start.x - centre.x);
    constexpr int steps = 160;

    for (int i = 1; i <= steps; ++i)
    {
        const auto t = (float) i / (float) steps;
        const auto angle = startAngle + t * turns * juce::MathConstants<float>::twoPi;
        const auto r = radius * (1.0f - 0.78f * std::pow (t, 0.85f));
        const auto width = startWidth + (endWidth - startWidth) * std::pow (t, 0.8f);
        points.push_back ({ centre + juce::Point<float> { std::cos (angle), std::sin (angle) } * r, width });
    }
}

// One diagonal of the X with its two scrolls: bottom-left curling out to the left, top-right
// curling out to the right. The other diagonal is its mirror image.
std::vector<StrokePoint> diagonalStroke (float weight, float turns)
{
    const juce::Point<float> lower { 84.0f, 168.0f }, upper { 170.0f, 76.0f };
    auto heading = upper - lower;
    heading /= heading.getDistanceFromOrigin();

    std::vector<StrokePoint> bottomScroll;
    appendScroll (bottomScroll, lower, -heading, 24.0f, turns, 12.0f * weight, 4.0f * weight);

    std::vector<StrokePoint> points (bottomScroll.rbegin(), bottomScroll.rend());
    constexpr int steps = 60;

    for (int i = 0; i <= steps; ++i)
    {
        const auto t = (float) i / (float) steps;
        const auto swell = std::sin (t * juce::MathConstants<float>::pi);
        const auto width = (12.0f + 9.0f * swell) * weight + (1.5f * weight) * (t - 0.5f);
        points.push_back ({ lower + (upper - lower) * t, width });
    }

    appendScroll (points, upper, heading, 30.0f, turns, 13.5f * weight, 4.0f * weight);
    return points;
}

// The glyph's parts, kept apart: mirroring reverses a path's winding, so they are united as masks.
std::vector<juce::Path> glyphParts (float weight, float turns)
{
    const auto outline = outlineStroke (diagonalStroke (weight, turns));
    auto mirrored = outline;
    mirrored.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, centreX, 0.0f));

    // The blade below the crossing, narrowing to a point.
    const auto half = 9.0f * weight;
    juce::Path blade;
    blade.startNewSubPath (centreX - half, 128.0f);
    blade.quadraticTo (centreX - half * 0.8f, 186.0f, centreX, 214.0f);
    blade.quadraticTo (centreX + half * 0.8f, 186.0f, centreX + half, 128.0f);
    blade.closeSubPath();

    // The small diamond under the point.
    const auto d = 8.0f + 2.0f * weight;
    juce::Path diamond;
    diamond.addQuadrilateral (centreX, 222.0f, centreX + d, 222.0f + d * 1.15f, centreX, 222.0f + d * 2.3f, centreX - d, 222.0f + d * 1.15f);
    return { outline, mirrored, blade, diamond };
}

struct IconStyle
{
    int oversampling;
    float weight; // stroke widths grow at small sizes so the glyph stays readable
    float turns; // and the scrolls wind less
    float glow;
};

IconStyle styleFor (int size)
{
    if (size <= 16)
        return { 16, 1.75f, 0.8f, 0.0f };
    if (size <= 32)
        return { 12, 1.45f, 0.95f, 0.1f };
    if (size <= 48)
        return { 8, 1.25f, 1.05f, 0.15f };

    return { 4, 1.0f, 1.15f, 0.3f };
}
}

juce::Image drawIcon (int size)
{
    const auto style = styleFor (size);
    const auto resolution = size * style.oversampling;
    const auto unit = (float) resolution / designSize;

    auto parts = glyphParts (style.weight, style.turns);

    // Centre the glyph's bounds in the square with a small margin.
    juce::Rectangle<float> bounds;

    for (const auto& part : parts)
        bounds = bounds.isEmpty() ? part.getBounds() : bounds.getUnion (part.getBounds());

    const auto fit = std::min ((designSize - 16.0f) / bounds.getWidth(), (designSize - 12.0f) / bounds.getHeight());
    const auto placement = juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY())
                               .scaled (fit)
                               .translated (designSize * 0.5f, designSize * 0.5f)
                               .scaled (unit);

    Mask shape (resolution, resolution);

    for (auto& part : parts)
    {
        part.applyTransform (placement);
        const auto partMask = Mask::fromPath (part, resolution, resolution);

        for (int y = 0; y < resolution; ++y)
            for (int x = 0; x < resolution; ++x)
                shape.at (x, y) = std::max (shape.get (x, y), partMask.get (x, y));
    }

    auto bevel = shape;
    bevel.blur (4.0f * unit * style.weight);
    auto outline = shape;
    outline.blur (1.6f * unit * style.weight);
    auto glow = shape;
    glow.blur (10.0f * unit);

    const auto violet = linear (0xFFD477FFu);
    const auto indigo = linear (0xFF7A5CFFu);
    const auto blue = linear (0xFF2F86FFu);
    const auto edgeDark = linear (0xFF1C0E46u);
    const auto white = linear (0xFFFFFFFFu);
    const auto ice = linear (0xFFEEF7FAu);

    // Light from the upper left and in front, as on glass lit by a window.
    const auto lightX = -0.45f, lightY = -0.62f, lightZ = 0.64f;
    const auto halfLen = std::sqrt (lightX * lightX + lightY * lightY + (lightZ + 1.0f) * (lightZ + 1.0f));
    const auto hx = lightX / halfLen, hy = lightY / halfLen, hz = (lightZ + 1.0f) / halfLen;

    Canvas canvas (resolution, resolution);

    for (int y = 0; y < resolution; ++y)
    {
        for (int x = 0; x < resolution; ++x)
        {
            // A faint violet halo and a dark rim keep the glyph clear on light and dark backgrounds.
            canvas.blend (x, y, violet, glow.get (x, y) * style.glow * 0.6f);
            canvas.blend (x, y, edgeDark, clamp01 (outline.get (x, y) * 1.8f) * 0.9f);

            const auto m = shape.get (x, y);

            if (m <= 0.0f)
                continue;

            const auto gx = (bevel.get (x + 1, y) - bevel.get (x - 1, y)) / (2.0f / unit) * 6.0f;
            const auto gy = (bevel.get (x, y + 1) - bevel.get (x, y - 1)) / (2.0f / unit) * 6.0f;
            const auto norm = 1.0f / std::sqrt (1.0f + gx * gx + gy * gy);
            const auto nx = -gx * norm, ny = -gy * norm, nz = norm;

            const auto diffuse = clamp01 (nx * lightX + ny * lightY + nz * lightZ);
            const auto specular = std::pow (clamp01 (nx * hx + ny * hy + nz * hz), 70.0f);
            const auto fresnel = std::pow (1.0f - nz, 2.0f);

            // Violet at the top through indigo to blue at the bottom.
            const auto t = clamp01 (((float) y / (float) resolution - 0.12f) / 0.78f);
            const auto body = t < 0.5f ? mix (violet, indigo, t * 2.0f) : mix (indigo, blue, (t - 0.5f) * 2.0f);

            // Glass: a deep-coloured core that brightens towards the lit edges, with a sharp highlight.
            auto colour = body * (0.3f + 0.85f * diffuse) + mix (body, ice, 0.5f) * (fresnel * 0.5f * diffuse) + white * (specular * 1.6f);
            colour = colour + body * (0.25f * bevel.get (x, y) * bevel.get (x, y));

            // Light gathered inside the glass comes out along the shadowed edges.
            const auto away = clamp01 (-(nx * lightX + ny * lightY) * 1.5f);
            colour = colour + mix (body, ice, 0.6f) * (fresnel * away * 0.45f);

            canvas.blend (x, y, colour, m);
        }
    }

    return canvas.downsampled (style.oversampling).toImage (0x1C0u + (std::uint32_t) size);
}
