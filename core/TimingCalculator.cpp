#include "core/TimingCalculator.h"

std::vector<TimingRow> makeTimingRows (double) { return {}; }
juce::String formatTimingCell (double, double) { return {}; }
juce::String timingTableText (double) { return {}; }
