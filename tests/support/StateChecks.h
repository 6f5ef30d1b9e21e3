#pragma once

#include "plugin/PluginProcessor.h"

namespace orbivex::test
{
// What must hold after any setStateInformation, whatever bytes it was given: both parameters
// in range, a finite effective tempo, a well-formed saved block, and that block restoring to
// the same state in a fresh processor. Returns the first broken rule, or an empty string.
// Plain text instead of test assertions, so the fuzzer shares it with the unit tests.
juce::String findStateProblem (OrbivexAudioProcessor& processor);

// The same rules for a saved block alone.
juce::String findBlockProblem (const juce::MemoryBlock& block);
}
