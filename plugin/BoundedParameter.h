#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

// A host-visible parameter whose value is a finite number from 0 to 1 whichever way it arrives: a
// host's automation or text, a saved state, the editor. The framework's parameters keep what they
// are given (a switch holds 2, a float holds NaN) and hand it on; this one keeps its last good value
// for NaN, limits the rest, and tells the host and the attachments the value really in force.
// Texts, range and steps are those of the framework parameter it wraps, so hosts see no difference.
class BoundedParameter final : public juce::RangedAudioParameter, private juce::AsyncUpdater
{
public:
    // Reads a text as a value in the parameter's own units; nothing for a text that holds no value.
    using TextReader = std::function<std::optional<float> (const juce::String&)>;

    explicit BoundedParameter (std::unique_ptr<juce::RangedAudioParameter> parameterToWrap, TextReader reader = {});
    ~BoundedParameter() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

private:
    void handleAsyncUpdate() override;
    float boundedOrCurrent (float normalisedValue) const;

    // Reached through its base, where these are public.
    std::unique_ptr<juce::RangedAudioParameter> wrapped;
    const juce::AudioProcessorParameter& inner() const { return *wrapped; }
    juce::AudioProcessorParameter& inner() { return *wrapped; }

    TextReader textReader;
    juce::NormalisableRange<float> range;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundedParameter)
};
