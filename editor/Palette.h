#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the editor draws with; tints used in more than one place are named here too.
namespace Palette
{
inline const juce::Colour mint { 0xFF70FFF7 };
inline const juce::Colour cyan { 0xFF2BE4DC };
inline const juce::Colour navy { 0xFF0A1822 };
inline const juce::Colour slate { 0xFF213643 };
inline const juce::Colour violet { 0xFFD477FF };
inline const juce::Colour abyss { 0xFF02070C };
inline const juce::Colour deepTeal { 0xFF10232F };
inline const juce::Colour ice { 0xFFEEF7FA };
inline const juce::Colour mist { 0xFF9EAFB8 };
inline const juce::Colour amber { 0xFFFFC54D };

// The editor's backdrop and banner.
inline const juce::Colour backgroundTop { 0xFF07141D };
inline const juce::Colour bannerBacking { 0xFF031018 };
inline const juce::Colour tooltipBackground { 0xF7081720 };

// Table rows and headers.
inline const juce::Colour evenRowStripe { 0xFF091722 };
inline const juce::Colour oddRowStripe { 0xFF0D1E2B };
inline const juce::Colour headerTop { 0xFF142A39 };
inline const juce::Colour headerBottom { 0xFF0B1924 };

// The slider's track background and text box.
inline const juce::Colour sliderBackground { 0xFF1A2C36 };
inline const juce::Colour sliderTextBoxBackground { 0xFF08141D };

// The hairline round the control panels and over the footer.
inline const juce::Colour panelOutline { cyan.withAlpha (static_cast<juce::uint8> (33)) };
}
