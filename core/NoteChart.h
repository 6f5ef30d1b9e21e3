#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The chart's rows, one per note, and its columns: the note name, then one per octave from 0.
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

// Sharps only, C first.
const std::array<juce::String, NoteChart::numNotes>& noteNames();

double noteFrequency (int noteIndex, int octave);
juce::String noteChartCellText (int row, int columnId);
juce::String noteChartText();
