#include "editor/EmbeddedTypefaces.h"

#include "BinaryData.h"
#include "editor/JuceCompat.h"

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

EmbeddedTypefaces::EmbeddedTypefaces()
    : bookFace (juce::Typeface::createSystemTypefaceFor (BinaryData::OrbivexSans_ttf, static_cast<size_t> (BinaryData::OrbivexSans_ttfSize)))
    , boldFace (juce::Typeface::createSystemTypefaceFor (BinaryData::OrbivexSansBold_ttf, static_cast<size_t> (BinaryData::OrbivexSansBold_ttfSize)))
{
}

EmbeddedTypefaces::~EmbeddedTypefaces()
{
    clearSingletonInstance();
}

namespace orbivex
{
juce::Font makeDefaultFont (float height, int styleFlags, float extraKerning)
{
    const auto bold = (styleFlags & juce::Font::bold) != 0;
    return withTypeface (fontOfHeight (height).withExtraKerningFactor (extraKerning), EmbeddedTypefaces::getInstance()->getTypeface (bold));
}

juce::Font withEmbeddedTypeface (const juce::Font& font)
{
    const auto& faces = *EmbeddedTypefaces::getInstance();

#if JUCE_WINDOWS && JUCE_MAJOR_VERSION < 8
    // JUCE 7 on Windows gives a typeface read from memory no style (only the file's full name), so a
    // font in the bold face says it is plain: the face it already carries tells which it is.
    if (const auto current = font.getTypefacePtr(); current == faces.getTypeface (true) || current == faces.getTypeface (false))
        return font;
#endif

    const auto& typeface = faces.getTypeface (font.isBold());
    return font.getTypefacePtr() == typeface ? font : withTypeface (font, typeface);
}
}
