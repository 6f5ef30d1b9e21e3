/*
 * Three processors that leave audio and MIDI untouched and differ only in work per block: none, a
 * play-head query that stores the tempo, and the same query that also raises a flag.
 */
#include "benchmarks/Yardsticks.h"

PassThroughProcessor::PassThroughProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

void PassThroughProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void PlayHeadReadingProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                lastBpm.store (*bpm, std::memory_order_relaxed);
}

void RequiredWorkProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                lastBpm.store (*bpm, std::memory_order_relaxed);
                // Stored after the tempo and with release order, so a reader that sees true
                // through an acquire load also sees that tempo or a newer one.
                lastBpmValid.store (true, std::memory_order_release);
            }
        }
    }
}
