#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

// The product draws every text of its own in the typeface it carries (Orbivex Sans, Book and Bold:
// DejaVu Sans cut to the characters the product draws, tools/fonts/), never in whichever face the
// system would pick: the framework's default sans-serif on Linux is the first installed of a list,
// and another again on Windows, so the look would follow the machine.
// Both faces are read from the binary data once per process and kept until the framework shuts down,
// as the font engine they were made with goes then too.
class EmbeddedTypefaces final : private juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces();
    ~EmbeddedTypefaces() override;

    const juce::Typeface::Ptr& getTypeface (bool bold) const noexcept { return bold ? boldFace : bookFace; }

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)

private:
    juce::Typeface::Ptr bookFace;
    juce::Typeface::Ptr boldFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTypefaces)
};

// A font of the product's: the bold face for a bold style, the book face for any other (the product
// carries no italic, so an italic text is drawn upright, as it was with the system's DejaVu Sans).
juce::Font makeDefaultFont (float height, int styleFlags, float extraKerning = 0.015f);

// The same height, width and spacing as the given font, in the product's typeface.
juce::Font withEmbeddedTypeface (const juce::Font& font);
