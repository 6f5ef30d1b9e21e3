#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

class OrbivexAudioProcessor : public juce::AudioProcessor
{
public:
    OrbivexAudioProcessor();
    ~OrbivexAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Readers of the tempo state; lock-free, safe from any thread.
    double getEffectiveBpm() const;
    bool isUsingHostBpm() const;
    double getManualBpm() const;
    double getHostBpm() const;

    // The editor's size in this project: each side once the editor stored one or a restored state
    // had it, as given (the editor applies its limits). Saved with the state; safe from any thread.
    struct EditorSize
    {
        std::optional<int> width, height;
    };

    EditorSize getEditorSize() const;
    void setEditorSize (int width, int height);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState apvts;

private:
    // The host's tempo, or else the one the restored state was saved at; nothing before either.
    std::optional<double> lastHostBpm() const;

    // Written only by the audio thread: the tempo first, then the flag, so a reader that
    // sees the flag also sees a tempo the host really reported.
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<bool> hostBpmValid { false };

    // The host tempo a restored state was saved at, written only by setStateInformation, in
    // the same order. A host reopening a stopped session may send its tempo only once it
    // changes, so until the host reports one this is the project's tempo.
    std::atomic<double> savedHostBpm { 120.0 };
    std::atomic<bool> savedHostBpmValid { false };

    // Kept here, not on apvts.state: the editor stores it on the message thread while the host
    // copies that tree on a thread of its own, and the tree's lock is the framework's alone.
    mutable juce::CriticalSection editorSizeLock;
    EditorSize editorSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbivexAudioProcessor)
};
