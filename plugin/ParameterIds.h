#pragma once

#include <juce_core/juce_core.h>

// The parameters' ids: part of every saved project and of the host's automation, so never renamed.
namespace ParameterIds
{
inline const juce::String useHost { "useHost" };
inline const juce::String manualBpm { "manualBpm" };
}
