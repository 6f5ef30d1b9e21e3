#include "editor/PluginEditor.h"

#include "editor/Palette.h"

OrbivexAudioProcessorEditor::OrbivexAudioProcessorEditor (OrbivexAudioProcessor& ownerProcessor)
    : juce::AudioProcessorEditor (ownerProcessor)
    , audioProcessor (ownerProcessor)
{
    setResizable (true, true);
    setResizeLimits (1040, 620, 1600, 1250);
    setSize (1180, 860);
}

OrbivexAudioProcessorEditor::~OrbivexAudioProcessorEditor() = default;

void OrbivexAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::abyss);
}

void OrbivexAudioProcessorEditor::resized() {}
