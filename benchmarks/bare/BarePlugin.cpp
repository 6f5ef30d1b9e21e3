// The yardstick for the program's memory and start-up: a plug-in as bare as the framework makes one,
// with the same two parameters as Orbivex, no state of its own and the framework's generic editor.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class BareProcessor final : public juce::AudioProcessor
{
public:
    BareProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (new juce::AudioParameterBool (juce::ParameterID { "useHost", 1 }, "Use Host BPM", true));
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { "manualBpm", 1 }, "Manual BPM", juce::NormalisableRange<float> (20.0f, 300.0f, 0.01f), 120.0f));
    }

    const juce::String getName() const override { return "OrbivexBare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BareProcessor();
}
