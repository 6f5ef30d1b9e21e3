#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A tempo as a person types it or a host writes it: a decimal number with an optional exponent,
// optionally followed by "BPM", with white space around. Read exactly: a number too large for a
// double is infinite and one too small is zero, with its sign. Anything else (letters, "nan",
// hexadecimal, an empty text) is no tempo at all.
std::optional<double> readTempoText (const juce::String& text);
