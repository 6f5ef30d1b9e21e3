#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// One row of the timing table, in the table's column order.
struct TimingRow
{
    juce::String label;
    juce::String normal;
    juce::String dotted;
    juce::String triplet;
    juce::String seconds;
};

// Divisors of a whole note, in table order: 1/1 down to 1/512.
inline constexpr std::array<int, 10> noteDivisions { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };

std::vector<TimingRow> makeTimingRows (double bpm);
juce::String formatTimingCell (double ms, double hz);
juce::String timingTableText (double bpm);
