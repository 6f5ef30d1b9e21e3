#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orbivex
{
// The state a saved block holds for these parameters, with every value as the parameter will hold
// it; an invalid tree for a block that is damaged, not well-formed or not of this plug-in.
juce::ValueTree readSavedState (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& apvts);
}
