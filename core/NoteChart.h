#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Sharps only, C first.
const std::array<juce::String, 12>& noteNames();

double noteFrequency (int noteIndex, int octave);
juce::String noteChartCellText (int row, int columnId);
juce::String noteChartText();
