#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

// The few calls that differ between JUCE 7 and JUCE 8, in one place.
// JUCE 8 builds fonts from FontOptions, which JUCE 7 lacks; a font of only a height is never resolved
// to a system face until it draws.
inline juce::Font fontOfHeight (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height));
#else
    return juce::Font (height);
#endif
}

// The font's height, width, spacing and (on JUCE 8) metrics, in another typeface.
inline juce::Font withTypeface (const juce::Font& font, const juce::Typeface::Ptr& typeface)
{
#if JUCE_MAJOR_VERSION >= 8
    const juce::Font inTypeface (juce::FontOptions (typeface).withHeight (font.getHeight()).withMetricsKind (font.getMetricsKind()));
#else
    const auto inTypeface = juce::Font (typeface).withHeight (font.getHeight());
#endif
    return inTypeface.withExtraKerningFactor (font.getExtraKerningFactor()).withHorizontalScale (font.getHorizontalScale());
}

// A line's width in a font without laying it out, where the framework has it: JUCE 7's fonts measure
// from their glyph table; JUCE 8 measures only through a layout, which costs as much as drawing.
inline std::optional<float> quickLineWidth ([[maybe_unused]] const juce::Font& font, [[maybe_unused]] const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return std::nullopt;
#else
    return font.getStringWidthFloat (text);
#endif
}

// An exact comparison on purpose, where a rounded or restored value must come back bit for bit;
// JUCE 8 warns on a plain == between floating-point values and offers this, which JUCE 7 lacks.
template <typename Type>
constexpr bool exactlyEqual (Type a, Type b)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::exactlyEqual (a, b);
#else
    return std::equal_to<Type>() (a, b);
#endif
}

// drawFittedText without the framework's cache of arrangements, for a text drawn once (a value that
// changes with the tempo), which would pay only for the cache's lookups and evictions. The layout and
// drawing are drawFittedText's on each version, so the pixels are the same.
inline void drawFittedTextUncached (const juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    if (text.isEmpty() || area.isEmpty() || ! g.getInternalContext().clipRegionIntersects (area))
        return;

    const auto bounds = area.toFloat();
    juce::GlyphArrangement arrangement;
#if JUCE_MAJOR_VERSION >= 8
    arrangement.addFittedText (g.getCurrentFont(), text, 0.0f, 0.0f, bounds.getWidth(), bounds.getHeight(), justification, maximumLines, minimumHorizontalScale);
    arrangement.draw (g, juce::AffineTransform::translation (bounds.getX(), bounds.getY()));
#else
    arrangement.addFittedText (g.getCurrentFont(), text, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), justification, maximumLines, minimumHorizontalScale);
    arrangement.draw (g);
#endif
}
