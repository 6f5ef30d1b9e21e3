#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The chart's rows, one per note, and its fields: the note name, then one per octave from 0.
namespace NoteChart
{
constexpr int numNotes = 12;
constexpr int numOctaves = 9;
inline constexpr const char* nameTitle = "NOTE";
inline constexpr const char* octaveTitlePrefix = "OCTAVE ";
}

juce::String noteChartOctaveTitle (int octave);

// Sharps only, C first.
const std::array<juce::String, NoteChart::numNotes>& noteNames();

double noteFrequency (int noteIndex, int octave);
// A note's field: 0 its name, 1 + n its frequency in octave n; empty past the chart.
juce::String noteChartField (int row, int field);
juce::String noteChartText();
