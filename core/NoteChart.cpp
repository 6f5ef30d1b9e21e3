/*
 * Computes equal-tempered note frequencies and serves them as text, either one table cell at a
 * time or as a whole tab-separated chart. Both routes take names from noteNames and numbers from
 * frequencyText, so a cell and the chart show the same value.
 */
#include "core/NoteChart.h"

#include <cmath>

namespace
{
using NoteChart::numNotes;
using NoteChart::numOctaves;

constexpr int frequencyDecimals = 2;

juce::String frequencyText (int noteIndex, int octave)
{
    return juce::String (noteFrequency (noteIndex, octave), frequencyDecimals);
}
}

juce::String noteChartOctaveTitle (int octave) { return NoteChart::octaveTitlePrefix + juce::String (octave); }

const std::array<juce::String, NoteChart::numNotes>& noteNames()
{
    // A function-local static, so a first call from two threads at once is safe.
    static const std::array<juce::String, NoteChart::numNotes> names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names;
}

double noteFrequency (int noteIndex, int octave)
{
    // Note 69 is A4 = 440 Hz; octave n starts at note 12 * (n + 1).
    const auto noteNumber = static_cast<double> (noteIndex + 12 * (octave + 1));
    // Each semitone multiplies the frequency by 2^(1/12). C4 (index 0, octave 4) is note 60, nine
    // below the reference: 440 * 2^(-0.75), about 261.63.
    return 440.0 * std::pow (2.0, (noteNumber - 69.0) / 12.0);
}

juce::String noteChartField (int row, int field)
{
    if (! juce::isPositiveAndBelow (row, numNotes))
        return {};

    if (field == 0)
        return noteNames()[static_cast<size_t> (row)];

    // Field 0 is taken by the name, so field 1 is octave 0. A negative field gives a negative
    // octave, which the range check turns into empty text.
    const auto octave = field - 1;

    if (! juce::isPositiveAndBelow (octave, numOctaves))
        return {};

    return frequencyText (row, octave);
}

juce::String noteChartText()
{
    juce::String text;
    text << "Orbivex - Note Frequency Chart\n"
         << "A4 = 440 Hz\n\n"
         << NoteChart::nameTitle;

    for (int octave = 0; octave < numOctaves; ++octave)
        text << '\t' << noteChartOctaveTitle (octave);

    text << '\n';

    for (int noteIndex = 0; noteIndex < numNotes; ++noteIndex)
    {
        text << noteNames()[static_cast<size_t> (noteIndex)];

        // Same octave order as the header loop, so each value lands under its title.
        for (int octave = 0; octave < numOctaves; ++octave)
            text << '\t' << frequencyText (noteIndex, octave);

        text << '\n';
    }

    return text;
}
