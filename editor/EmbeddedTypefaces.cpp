#include "editor/EmbeddedTypefaces.h"

#include "BinaryData.h"
#include "editor/JuceCompat.h"

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

EmbeddedTypefaces::EmbeddedTypefaces()
    : bookFace (juce::Typeface::createSystemTypefaceFor (BinaryData::DejaVuSans_ttf, static_cast<size_t> (BinaryData::DejaVuSans_ttfSize)))
    , boldFace (juce::Typeface::createSystemTypefaceFor (BinaryData::DejaVuSansBold_ttf, static_cast<size_t> (BinaryData::DejaVuSansBold_ttfSize)))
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
    const auto& typeface = EmbeddedTypefaces::getInstance()->getTypeface (font.isBold());
    return font.getTypefacePtr() == typeface ? font : withTypeface (font, typeface);
}
}
