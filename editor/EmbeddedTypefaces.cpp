#include "editor/EmbeddedTypefaces.h"

#include "BinaryData.h"
#include "editor/JuceCompat.h"
#include "editor/ResidentPages.h"

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

EmbeddedTypefaces::EmbeddedTypefaces()
    : bookFace (juce::Typeface::createSystemTypefaceFor (BinaryData::OrbivexSans_ttf, static_cast<size_t> (BinaryData::OrbivexSans_ttfSize)))
    , boldFace (juce::Typeface::createSystemTypefaceFor (BinaryData::OrbivexSansBold_ttf, static_cast<size_t> (BinaryData::OrbivexSansBold_ttfSize)))
{
    // The framework keeps a copy of each face, so the binary's own is not needed in memory as well.
    releaseResidentPages (BinaryData::OrbivexSans_ttf, static_cast<size_t> (BinaryData::OrbivexSans_ttfSize));
    releaseResidentPages (BinaryData::OrbivexSansBold_ttf, static_cast<size_t> (BinaryData::OrbivexSansBold_ttfSize));
}

EmbeddedTypefaces::~EmbeddedTypefaces()
{
    clearSingletonInstance();
}

juce::Font makeDefaultFont (float height, int styleFlags, float extraKerning)
{
    const auto bold = (styleFlags & juce::Font::bold) != 0;
    return withTypeface (fontOfHeight (height).withExtraKerningFactor (extraKerning), EmbeddedTypefaces::getInstance()->getTypeface (bold));
}

juce::Font withEmbeddedTypeface (const juce::Font& font)
{
    const auto& faces = *EmbeddedTypefaces::getInstance();

    // A font already in one of the faces keeps it. Told by its name and style, which no system face
    // shares: asking a font the framework made (a text box's) for its typeface would resolve the
    // system's default face first, and with it scan every installed font. The face it carries, not its
    // style, says which it is: JUCE 7 on Windows gives a typeface read from memory no style, only the
    // file's full name, so a font in the bold face says it is plain.
    for (const auto bold : { false, true })
        if (const auto& face = faces.getTypeface (bold); font.getTypefaceName() == face->getName() && font.getTypefaceStyle() == face->getStyle())
            return font;

    return withTypeface (font, faces.getTypeface (font.isBold()));
}
