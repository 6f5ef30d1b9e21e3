#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The state a saved block holds for these parameters, with every value as the parameter will hold
// it; an invalid tree for a block that is damaged, not well-formed or not of this plug-in. The
// block is read as the framework's copyXmlToBinary writes it, its text judged by the XML reader
// guard's rules first.
juce::ValueTree readSavedState (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& apvts);

// The root property that keeps the host's last tempo with the saved state.
inline const juce::Identifier savedHostBpmKey { "hostBpm" };

// Takes the saved host tempo off a state's root (it is no parameter and no editor setting): a
// positive, finite tempo, or nothing.
std::optional<double> takeSavedHostBpm (juce::ValueTree& state);
