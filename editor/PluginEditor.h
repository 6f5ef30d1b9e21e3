#pragma once

#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrbivexAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit OrbivexAudioProcessorEditor (OrbivexAudioProcessor& ownerProcessor);
    ~OrbivexAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    OrbivexAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbivexAudioProcessorEditor)
};
