#include "core/NoteChart.h"

const std::array<juce::String, 12>& noteNames()
{
    static const std::array<juce::String, 12> names;
    return names;
}

double noteFrequency (int, int) { return 0.0; }
juce::String noteChartCellText (int, int) { return {}; }
juce::String noteChartText() { return {}; }
