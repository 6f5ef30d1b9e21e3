#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Sharps only, C first.
const std::array<juce::String, 12>& noteNames();

// The chart's columns: the note name, then one per octave from 0.
namespace NoteChart
{
constexpr int numNotes = 12;
constexpr int numOctaves = 9;
constexpr int nameColumnId = 1;
constexpr int firstOctaveColumnId = 2;
inline constexpr const char* nameColumnTitle = "NOTE";
inline constexpr const char* octaveTitlePrefix = "OCTAVE ";

constexpr int octaveColumnId (int octave) { return firstOctaveColumnId + octave; }
juce::String octaveColumnTitle (int octave);
}

double noteFrequency (int noteIndex, int octave);
juce::String noteChartCellText (int row, int columnId);
juce::String noteChartText();
