#include "core/TimingCalculator.h"

#include <cmath>

namespace
{
// Two decimals for milliseconds, hertz and tempos; four for seconds.
constexpr int msDecimals = 2;
constexpr int secondsDecimals = 4;

// The closest double to 2/3; multiplying by it, rather than dividing by 1.5, decides some roundings.
constexpr double tripletFactor = 0.6666666666666666;
constexpr double dottedFactor = 1.5;

juce::String labelFor (int divisor)
{
    auto label = "1/" + juce::String (divisor);

    // The tempo counts quarter notes, four to the bar, whatever the host's time signature.
    switch (divisor)
    {
        case 1:
            return label + "\n(1 Bar)";
        case 2:
            return label + "\n(2 Beats)";
        case 4:
            return label + "\n(1 Beat)";
        default:
            return label;
    }
}

juce::String durationCell (double ms)
{
    return formatTimingCell (ms, 1000.0 / ms);
}
}

double shownBpm (double bpm)
{
    return std::isnan (bpm) ? 1.0 : juce::jlimit (-fastestShownBpm, fastestShownBpm, bpm);
}

std::vector<TimingRow> makeTimingRows (double bpm)
{
    // Written so that NaN falls to the floor as well.
    const auto clampedBpm = bpm > 1.0 ? juce::jmin (bpm, fastestShownBpm) : 1.0;
    const auto wholeNoteMs = 60000.0 / clampedBpm * 4.0;

    std::vector<TimingRow> rows;
    rows.reserve (noteDivisions.size());

    for (const auto divisor : noteDivisions)
    {
        const auto ms = wholeNoteMs / static_cast<double> (divisor);

        rows.push_back ({ labelFor (divisor),
                          durationCell (ms),
                          durationCell (ms * dottedFactor),
                          durationCell (ms * tripletFactor),
                          juce::String (ms / 1000.0, secondsDecimals) + " s" });
    }

    return rows;
}

juce::String formatTimingCell (double ms, double hz)
{
    return juce::String (ms, msDecimals) + " ms / " + juce::String (hz, msDecimals) + " Hz";
}

juce::String timingTableText (double bpm)
{
    juce::String text;
    text << "Orbivex - Zarnith Audio\n"
         << "BPM: " << juce::String (shownBpm (bpm), msDecimals) << "\n\n"
         << "NOTE\tNORMAL\tDOTTED\tTRIPLET\tSECONDS\n";

    for (const auto& row : makeTimingRows (bpm))
        text << row.label.replace ("\n", " ") << '\t'
             << row.normal << '\t'
             << row.dotted << '\t'
             << row.triplet << '\t'
             << row.seconds << '\n';

    return text;
}
