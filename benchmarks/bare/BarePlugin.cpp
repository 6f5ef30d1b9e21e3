// The yardstick for the program's memory and start-up: a plug-in as bare as the framework makes one,
// with the same two parameters as Orbivex, no state of its own and the framework's generic editor.

#include "benchmarks/Yardsticks.h"

namespace
{
class BareProcessor final : public PassThroughProcessor
{
public:
    BareProcessor()
    {
        addParameter (new juce::AudioParameterBool (juce::ParameterID { "useHost", 1 }, "Use Host BPM", true));
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { "manualBpm", 1 }, "Manual BPM", juce::NormalisableRange<float> (20.0f, 300.0f, 0.01f), 120.0f));
    }

    const juce::String getName() const override { return "OrbivexBare"; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }
};
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BareProcessor();
}
