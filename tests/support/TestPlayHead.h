/*
 * A play head whose tempo and reporting a test can switch while another thread reads it, since
 * each field is atomic.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <limits>

// A transport that reports whatever tempo the test gives it, or none.
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    void setBpm (double newBpm)
    {
        // The tempo is stored before the flag, so a reader that sees the flag newly set cannot
        // pick up the previous tempo.
        bpm.store (newBpm);
        hasBpm.store (true);
    }

    void clearBpm() { hasBpm.store (false); }
    void setReportsPosition (bool shouldReport) { reportsPosition.store (shouldReport); }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reportsPosition.load())
            return {};

        PositionInfo info;
        info.setIsPlaying (true);

        if (hasBpm.load())
            info.setBpm (bpm.load());

        return info;
    }

private:
    std::atomic<double> bpm { 120.0 };
    std::atomic<bool> hasBpm { false };
    std::atomic<bool> reportsPosition { true };
};
