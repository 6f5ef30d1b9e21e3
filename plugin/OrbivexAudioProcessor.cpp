#include "plugin/OrbivexAudioProcessor.h"

#include "core/TempoText.h"
#include "editor/OrbivexAudioProcessorEditor.h"
#include "plugin/BoundedParameter.h"
#include "plugin/ParameterIds.h"
#include "state/SavedState.h"

#include <cmath>

namespace
{
// The manual tempo's grid: hundredths of a BPM, from 20 up.
constexpr double manualBpmStepsPerBpm = 100.0;
constexpr float minimumManualBpm = 20.0f;
constexpr float maximumManualBpm = 300.0f;
constexpr float defaultManualBpm = 120.0f;

// The parameter keeps a float, so a typed 87.3 is held as 87.29999542 and would show that tempo's
// roundings. Back on the grid in double it is again the tempo typed, the one the table is for.
double onManualBpmGrid (float value)
{
    return std::round (static_cast<double> (value) * manualBpmStepsPerBpm) / manualBpmStepsPerBpm;
}

// Hosts report a round tempo with noise from their own arithmetic (one sends 163 as 162.9999989),
// which falls on the other side of a rounding in the tables. On a grid of a ten-thousandth of a BPM
// the noise goes, the tempo a host really set stays, and every host's 163 reads as 163.
constexpr double hostBpmStepsPerBpm = 10000.0;

// From here on a tempo counted in grid steps is a whole number already (2^53 steps), and past it
// the product could overflow.
constexpr double largestGriddedHostBpm = 9007199254740992.0 / hostBpmStepsPerBpm;

double onHostBpmGrid (double bpm)
{
    return bpm < largestGriddedHostBpm ? std::round (bpm * hostBpmStepsPerBpm) / hostBpmStepsPerBpm : bpm;
}

// The editor's size on the saved state's root, each side written only once it was set.
const juce::Identifier editorWidthKey { "editorWidth" };
const juce::Identifier editorHeightKey { "editorHeight" };

// Takes one side of the editor's size off a restored state, read as the editor always read it: the
// framework's conversion of whatever the state holds, limited only when an editor opens.
std::optional<int> takeEditorSide (juce::ValueTree& state, const juce::Identifier& key)
{
    if (! state.hasProperty (key))
        return std::nullopt;

    const auto side = static_cast<int> (state.getProperty (key));
    state.removeProperty (key, nullptr);
    return side;
}
}

OrbivexAudioProcessor::OrbivexAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
}

OrbivexAudioProcessor::~OrbivexAudioProcessor() = default;

const juce::String OrbivexAudioProcessor::getName() const { return JucePlugin_Name; }

void OrbivexAudioProcessor::prepareToPlay (double, int) {}

void OrbivexAudioProcessor::releaseResources() {}

// No denormal guard: nothing here computes with a sample, and the guard's two writes of the
// floating-point control register would cost more than the rest of the block together.
void OrbivexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                // Release on the flag is the only ordering readers need: one that loads the flag with
                // acquire and finds it set also sees the tempo stored before it. Sequentially consistent
                // stores would cost a locked exchange each on x86, every block, for no reader's benefit.
                hostBpm.store (*bpm, std::memory_order_relaxed);
                hostBpmValid.store (true, std::memory_order_release);
            }
        }
    }
}

double OrbivexAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OrbivexAudioProcessor::acceptsMidi() const { return false; }
bool OrbivexAudioProcessor::producesMidi() const { return false; }
bool OrbivexAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* OrbivexAudioProcessor::createEditor()
{
    // The host owns the editor and deletes it when its window closes.
    return new OrbivexAudioProcessorEditor (*this);
}

bool OrbivexAudioProcessor::hasEditor() const { return true; }

int OrbivexAudioProcessor::getNumPrograms() { return 1; }
int OrbivexAudioProcessor::getCurrentProgram() { return 0; }
void OrbivexAudioProcessor::setCurrentProgram (int) {}
// Hosts list the one program, the LV2 bundle's one factory preset is it: a blank entry reads as a fault.
const juce::String OrbivexAudioProcessor::getProgramName (int) { return "Default"; }
void OrbivexAudioProcessor::changeProgramName (int, const juce::String&) {}

void OrbivexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();

    // Both sides from one reading, so they are of one resize.
    const auto size = getEditorSize();

    if (size.width.has_value())
        state.setProperty (editorWidthKey, *size.width, nullptr);

    if (size.height.has_value())
        state.setProperty (editorHeightKey, *size.height, nullptr);

    // A host's NaN or infinity is no tempo to reopen the project at.
    if (const auto bpm = lastHostBpm(); bpm.has_value() && std::isfinite (*bpm) && *bpm > 0.0)
        state.setProperty (savedHostBpmKey, *bpm, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrbivexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = readSavedState (data, sizeInBytes, apvts);

    if (! tree.isValid())
        return;

    // A state without one (every state 0.1.11 saved) leaves the tempo to the host, as it did.
    if (const auto bpm = takeSavedHostBpm (tree))
    {
        savedHostBpm.store (*bpm, std::memory_order_relaxed);
        savedHostBpmValid.store (true, std::memory_order_release);
    }
    else
    {
        savedHostBpmValid.store (false, std::memory_order_release);
    }

    // The size leaves the tree for the processor. A state without one (saved before the editor was
    // first opened) leaves none, as replacing the whole tree always did.
    const EditorSize restoredSize { takeEditorSide (tree, editorWidthKey), takeEditorSide (tree, editorHeightKey) };

    {
        const juce::ScopedLock lock (editorSizeLock);
        editorSize = restoredSize;
    }

    apvts.replaceState (tree);
}

bool OrbivexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;

    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

bool OrbivexAudioProcessor::isUsingHostBpm() const
{
    const auto* useHost = apvts.getRawParameterValue (ParameterIds::useHost);
    return useHost == nullptr || useHost->load() > 0.5f;
}

double OrbivexAudioProcessor::getManualBpm() const
{
    const auto* manual = apvts.getRawParameterValue (ParameterIds::manualBpm);
    return manual != nullptr ? onManualBpmGrid (manual->load()) : 120.0;
}

double OrbivexAudioProcessor::getHostBpm() const { return hostBpm.load (std::memory_order_relaxed); }

std::optional<double> OrbivexAudioProcessor::lastHostBpm() const
{
    if (hostBpmValid.load (std::memory_order_acquire))
        return onHostBpmGrid (hostBpm.load (std::memory_order_relaxed));

    if (savedHostBpmValid.load (std::memory_order_acquire))
        return savedHostBpm.load (std::memory_order_relaxed);

    return std::nullopt;
}

OrbivexAudioProcessor::EditorSize OrbivexAudioProcessor::getEditorSize() const
{
    const juce::ScopedLock lock (editorSizeLock);
    return editorSize;
}

void OrbivexAudioProcessor::setEditorSize (int width, int height)
{
    const juce::ScopedLock lock (editorSizeLock);
    editorSize = { width, height };
}

double OrbivexAudioProcessor::getEffectiveBpm() const
{
    if (isUsingHostBpm())
    {
        if (const auto host = lastHostBpm())
        {
            // A host that reports NaN or infinity gets the floor, not a table of "inf" values.
            return std::isfinite (*host) && *host > 1.0 ? *host : 1.0;
        }
    }

    return juce::jmax (getManualBpm(), 1.0);
}

juce::AudioProcessorValueTreeState::ParameterLayout OrbivexAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<BoundedParameter> (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIds::useHost, 0 },
                                                                                                "Use Host BPM",
                                                                                                true)));

    // Limited in double: a typed 1e300 is the fastest tempo, not a float overflow.
    auto readManualBpm = [] (const juce::String& text) -> std::optional<float> {
        if (const auto bpm = readTempoText (text))
            return static_cast<float> (juce::jlimit<double> (minimumManualBpm, maximumManualBpm, *bpm));

        return std::nullopt;
    };

    layout.add (std::make_unique<BoundedParameter> (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::manualBpm, 0 },
                                                                                                 "Manual BPM",
                                                                                                 juce::NormalisableRange<float> (minimumManualBpm, maximumManualBpm, static_cast<float> (1.0 / manualBpmStepsPerBpm), 1.0f),
                                                                                                 defaultManualBpm),
                                                    std::move (readManualBpm)));
    return layout;
}

// The wrappers create every instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrbivexAudioProcessor();
}
