#pragma once

#include "plugin/OrbivexAudioProcessor.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

// Sets a parameter as a host's automation would, from a value in the parameter's own units
// (a tempo, or 0 and 1 for the switch).
inline void setPlainValue (OrbivexAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
