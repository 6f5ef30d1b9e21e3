#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours every drawing file shares; anything tinted derives from these.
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
}
