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

// The fastest tempo the tables and read-outs are made for. A host's tempo has no upper bound, but
// far past any real one every length is a sliver of a millisecond and a rate would take hundreds
// of digits, or be infinite; such a tempo reads as this one.
inline constexpr double fastestShownBpm = 1.0e6;

// The tempo a read-out shows: as given, within the fastest shown either way; NaN reads as the
// 1 BPM the rows are then made for.
double shownBpm (double bpm);

std::vector<TimingRow> makeTimingRows (double bpm);
juce::String formatTimingCell (double ms, double hz);
juce::String timingTableText (double bpm);
