#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The processors our processBlock is measured against. Their processBlock is compiled apart from the
// benchmarks' play head, as ours is (and as a plug-in is from its host's): where the compiler could
// see the play head's type it would inline the query and make the yardstick cheaper than any plug-in.

// The cheapest processor the framework allows: the baseline for the cost of our processBlock.
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    PassThroughProcessor();

    const juce::String getName() const override { return "PassThrough"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// The pass-through plus the one thing a tempo-following processor cannot skip: asking the play head.
// Not a goal, a yardstick for how much of our cost is the host query itself.
class PlayHeadReadingProcessor final : public PassThroughProcessor
{
public:
    const juce::String getName() const override { return "PlayHeadReading"; }

    using PassThroughProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    std::atomic<double> lastBpm { 0.0 };
};

// Only the work a tempo-following processor must do: the play-head query, and the tempo and its flag
// stored with the ordering a reader needs. The floor for our processBlock.
class RequiredWorkProcessor final : public PassThroughProcessor
{
public:
    const juce::String getName() const override { return "RequiredWork"; }

    using PassThroughProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    std::atomic<double> lastBpm { 0.0 };
    std::atomic<bool> lastBpmValid { false };
};
