#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbivex
{
// JUCE 8 builds fonts from FontOptions, which JUCE 7 lacks; this is the one place that differs.
inline juce::Font makeDefaultFont (float height, int styleFlags, float extraKerning = 0.015f)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags)).withExtraKerningFactor (extraKerning);
#else
    juce::Font font (height, styleFlags);
    font.setExtraKerningFactor (extraKerning);
    return font;
#endif
}
}
