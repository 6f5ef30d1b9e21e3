/*
 * Turns capital text into a pixel coverage mask by stroking hand-placed centrelines. The layout
 * routine walks the string, gives each character a fresh builder, and hands the finished
 * centreline and its pen position to a visitor. Measuring passes a visitor that does nothing and
 * keeps the returned width; drawing passes one that strokes the centreline and gathers the result.
 * Because both share one walk, a measured width agrees with what is drawn. Glyph geometry stays in
 * units of the cap height until the whole text is scaled to pixels at the end.
 */
#include "Lettering.h"

namespace
{
// Glyphs are drawn as stroke centrelines in a box one unit high (cap band 0 to 1, y down).
// Strokes that run out of the band (diagonals, stems) are clipped flat to it when rasterised.
constexpr float kappa = 0.5523f; // cubic handle length of a quarter circle
// Long enough that the slanted square end of a diagonal lies wholly outside the band, so the clip
// leaves no corner missing.
constexpr float overshoot = 0.25f;

// Collects the centrelines of one glyph. Positions are inset by h so that the stroke's outer edge
// lands on the box: with a weight of 0.16, h is 0.08 and a centreline at x = h has its left edge
// at 0.
struct GlyphBuilder
{
    juce::Path path;
    float s; // stroke width
    float h; // half stroke width: where the outer edges meet the band

    explicit GlyphBuilder (float weight)
        : s (weight)
        , h (weight * 0.5f)
    {
    }

    // Starts a subpath of its own, so it gets flat ends and no join with earlier strokes.
    void line (float x0, float y0, float x1, float y1)
    {
        path.startNewSubPath (x0, y0);
        path.lineTo (x1, y1);
    }

    // Keeps all the points in one subpath, so the inner ones become mitred corners; separate lines
    // would leave notches there.
    void polyline (std::initializer_list<juce::Point<float>> points)
    {
        auto first = true;

        for (auto p : points)
        {
            if (first)
                path.startNewSubPath (p);
            else
                path.lineTo (p);

            first = false;
        }
    }

    void stem (float x) { line (x, -overshoot, x, 1.0f + overshoot); }

    // Quarter circle from the current point, turning towards (cornerX, cornerY) then to the end.
    void corner (float cx, float cy, float ex, float ey)
    {
        // Needs an open subpath, because the curve begins wherever the last segment ended. Each
        // handle lies kappa of the way from its end to the corner: with a radius of 0.22 that is
        // about 0.12.
        const auto start = path.getCurrentPosition();
        path.cubicTo (start.x + (cx - start.x) * kappa,
                      start.y + (cy - start.y) * kappa,
                      ex + (cx - ex) * kappa,
                      ey + (cy - ey) * kappa,
                      ex,
                      ey);
    }

    // A bowl on the right of a stem at x = h, from the bar at top to the bar at bottom.
    void bowl (float top, float bottom, float right, float radius)
    {
        // Both ends lie on the stem's centreline, which hides their flat cuts under the stem.
        path.startNewSubPath (h, top);
        path.lineTo (right - radius, top);
        corner (right, top, right, top + radius);
        path.lineTo (right, bottom - radius);
        corner (right, bottom, right - radius, bottom);
        path.lineTo (h, bottom);
    }
};

// Draws one glyph into the builder and returns its advance width (without tracking).
float buildGlyph (juce::juce_wchar c, GlyphBuilder& b)
{
    // Bars centred on top and bottom touch the band with their outer edges: for a weight of 0.16
    // they sit at 0.08 and 0.92.
    const auto h = b.h;
    const auto top = h, bottom = 1.0f - h;

    switch (c)
    {
        case 'O':
        {
            constexpr float w = 1.12f;
            // The rectangle is the centreline, so it is one stroke width narrower than the glyph
            // and its outer edges fall at 0 and w.
            b.path.addRoundedRectangle (h, top, w - b.s, bottom - top, 0.34f);
            return w;
        }
        case 'C':
        {
            constexpr float w = 1.0f, r = 0.34f;
            // The arms run to w itself, not w - h, because a flat end adds no length.
            b.path.startNewSubPath (w, top);
            b.path.lineTo (h + r, top);
            b.corner (h, top, h, top + r);
            b.path.lineTo (h, bottom - r);
            b.corner (h, bottom, h + r, bottom);
            b.path.lineTo (w, bottom);
            return w;
        }
        case 'R':
        {
            constexpr float w = 0.98f, bar = 0.54f;
            b.stem (h);
            b.bowl (top, bar, w - h, 0.22f);
            // The leg starts on the bar's centreline and runs past the baseline, where the clip
            // cuts it level.
            b.line (w * 0.46f, bar, w - h * 0.6f + 0.12f, 1.0f + overshoot);
            return w;
        }
        case 'P':
        {
            constexpr float w = 0.94f;
            b.stem (h);
            b.bowl (top, 0.56f, w - h, 0.22f);
            return w;
        }
        case 'B':
        {
            constexpr float w = 0.98f, bar = 0.49f;
            b.stem (h);
            // The upper bowl is 0.07 narrower than the lower one, and both share the bar's
            // centreline.
            b.bowl (top, bar, w - h - 0.07f, 0.2f);
            b.bowl (bar, bottom, w - h, 0.22f);
            return w;
        }
        case 'I':
            b.stem (h);
            return b.s;
        case 'V':
        {
            constexpr float w = 1.1f;
            // The vertex lies just below the baseline, so the clip turns the mitred point into a
            // flat foot.
            b.polyline ({ { h * 1.1f - 0.09f, -overshoot }, { w * 0.5f, 1.0f + 0.05f }, { w - h * 1.1f + 0.09f, -overshoot } });
            return w;
        }
        case 'X':
        {
            constexpr float w = 1.06f;
            const auto inset = h * 1.05f;
            // Lengthens the diagonals without changing their slope, so they still cross the band's
            // edges at inset and w - inset. With a weight of 0.16, inset is 0.084 and dx is 0.223.
            const auto dx = (w - 2.0f * inset) * overshoot;
            b.line (inset - dx, -overshoot, w - inset + dx, 1.0f + overshoot);
            b.line (w - inset + dx, -overshoot, inset - dx, 1.0f + overshoot);
            return w;
        }
        case 'E':
        {
            constexpr float w = 0.86f;
            b.polyline ({ { w, top }, { h, top }, { h, bottom }, { w, bottom } });
            b.line (h, 0.5f, w - 0.06f, 0.5f);
            return w;
        }
        case 'F':
        {
            constexpr float w = 0.84f;
            b.polyline ({ { w, top }, { h, top }, { h, 1.0f + overshoot } });
            b.line (h, 0.52f, w - 0.08f, 0.52f);
            return w;
        }
        case 'T':
        {
            constexpr float w = 0.92f;
            b.line (0.0f, top, w, top);
            b.line (w * 0.5f, top, w * 0.5f, 1.0f + overshoot);
            return w;
        }
        case 'H':
        {
            constexpr float w = 0.98f;
            b.stem (h);
            b.stem (w - h);
            b.line (h, 0.5f, w - h, 0.5f);
            return w;
        }
        case 'N':
        {
            constexpr float w = 1.02f;
            // One zigzag, so both sharp corners are mitred; their tips poke out of the band and
            // are clipped flat.
            b.polyline ({ { h, 1.0f + overshoot }, { h, top }, { w - h, bottom }, { w - h, -overshoot } });
            return w;
        }
        case 'M':
        {
            constexpr float w = 1.24f;
            b.polyline ({ { h, 1.0f + overshoot }, { h, top }, { w * 0.5f, 0.66f }, { w - h, top }, { w - h, 1.0f + overshoot } });
            return w;
        }
        case '&':
        {
            // Upper loop, a diagonal into the lower bowl, and the tail kicking out to the right.
            constexpr float w = 1.0f;
            b.path.startNewSubPath (w - h * 0.5f, bottom + h * 0.6f);
            b.path.lineTo (0.36f, 0.44f);
            b.path.cubicTo (0.18f, 0.3f, 0.22f, top, 0.44f, top);
            b.path.cubicTo (0.64f, top, 0.7f, 0.32f, 0.5f, 0.46f);
            b.path.lineTo (0.24f, 0.62f);
            b.path.cubicTo (0.02f, 0.76f, h, bottom, 0.4f, bottom);
            b.path.cubicTo (0.62f, bottom, 0.78f, 0.8f, 0.86f, 0.56f);
            return w;
        }
        case ' ':
            return 0.42f;
        // Lower-case letters land here too, since the cases match capitals only; they leave a gap
        // of 0.6.
        default:
            return 0.6f;
    }
}

// The visitor gets x in cap heights, while the returned width is in pixels. Tracking goes between
// letters only: "II" with the default style is visited at 0 and 0.36 and measures 0.52 * 100 = 52.
// Empty text visits nothing and returns 0.
template <typename Visitor>
float layOut (const juce::String& text, const CapsStyle& style, Visitor&& visit)
{
    float x = 0.0f;
    auto first = true;

    for (auto c : text)
    {
        if (! first)
            x += style.tracking;

        first = false;
        GlyphBuilder builder (style.weight);
        const auto advance = buildGlyph (c, builder);
        visit (builder.path, x);
        x += advance;
    }

    return x * style.capHeight;
}
}

float measureCaps (const juce::String& text, const CapsStyle& style)
{
    return layOut (text, style, [] (const juce::Path&, float) {});
}

Mask drawCaps (const juce::String& text, juce::Point<float> topLeft, const CapsStyle& style, int width, int height)
{
    juce::Path outline;
    // The weight is in cap heights because stroking happens before scaling: 0.16 at a cap height
    // of 100 becomes 16 pixels. The glyph shapes rely on the mitred joins and flat ends chosen
    // here.
    const juce::PathStrokeType stroke (style.weight, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    layOut (text, style, [&] (const juce::Path& centreline, float x) {
        juce::Path glyph;
        stroke.createStrokedPath (glyph, centreline);
        outline.addPath (glyph, juce::AffineTransform::translation (x, 0.0f));
    });

    // Scaling comes first, as topLeft is already in pixels and must not be multiplied.
    outline.applyTransform (juce::AffineTransform::scale (style.capHeight).translated (topLeft));

    // Clip to the cap band: this squares off the stems and diagonals that overshoot it.
    const juce::Rectangle<float> band (topLeft.x - style.capHeight, topLeft.y, (float) width + 2.0f * style.capHeight, style.capHeight);
    // The band has a cap height to spare on the left and beyond the canvas width, so it is there
    // to trim tops and bottoms, not the sides of letters.
    return Mask::fromPath (outline, width, height, band);
}
