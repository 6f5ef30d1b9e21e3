#pragma once

#include "plugin/OrbivexAudioProcessor.h"

#include <optional>
#include <string_view>

juce::MemoryBlock saveState (OrbivexAudioProcessor& processor);

// The XML between the saved block's 8-byte header and its trailing zero.
juce::String savedText (const juce::MemoryBlock& block);

// NaN for an id the processor does not have, so a check reports it instead of crashing.
float rawValue (const OrbivexAudioProcessor& processor, const juce::String& id);

// Frames any bytes as a saved block by hand ("VC2!", little-endian length, text, zero), so
// restoring is tested against the format itself rather than against our own writer.
juce::MemoryBlock makeSavedBlock (std::string_view text, const char* magic = "VC2!", std::optional<juce::uint32> storedLength = {});

// What must hold after any setStateInformation, whatever bytes it was given: both parameters
// in range, a finite effective tempo, a well-formed saved block, and that block restoring to
// the same state in a fresh processor. Returns the first broken rule, or an empty string.
// Plain text instead of test assertions, so the fuzzer shares it with the unit tests.
juce::String findStateProblem (OrbivexAudioProcessor& processor);

// The same rules for a saved block alone.
juce::String findBlockProblem (const juce::MemoryBlock& block);
