#include "plugin/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "plugin/XmlReaderGuard.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
const juce::String useHostId { "useHost" };
const juce::String manualBpmId { "manualBpm" };

// The manual tempo's grid: hundredths of a BPM, from 20 up.
constexpr double manualBpmStepsPerBpm = 100.0;

// The parameter keeps a float, so a typed 87.3 is held as 87.29999542 and would show that tempo's
// roundings. Back on the grid in double it is again the tempo typed, the one the table is for.
double onManualBpmGrid (float value)
{
    return std::round (static_cast<double> (value) * manualBpmStepsPerBpm) / manualBpmStepsPerBpm;
}

// The framework's number reader adds exponent digits up in an int, which a long enough run
// overflows. An exponent of more than six digits is past the range of double however the
// mantissa reads (for texts under a megabyte), so shortening it to 999999 gives the same
// infinity or zero without the overflow.
juce::String withBoundedExponents (const juce::String& text)
{
    constexpr size_t maxExponentDigits = 6;
    const std::string_view in (text.toRawUTF8());
    std::string out;
    out.reserve (in.size());

    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

    for (size_t i = 0; i < in.size();)
    {
        out += in[i];

        if (in[i] != 'e' && in[i] != 'E')
        {
            ++i;
            continue;
        }

        ++i;

        if (i < in.size() && (in[i] == '+' || in[i] == '-'))
            out += in[i++];

        const auto runStart = i;

        while (i < in.size() && isDigit (in[i]))
            ++i;

        const auto run = in.substr (runStart, i - runStart);
        const auto firstSignificant = run.find_first_not_of ('0');
        const auto significant = firstSignificant == std::string_view::npos ? 0 : run.size() - firstSignificant;

        if (significant > maxExponentDigits)
            out.append (maxExponentDigits, '9');
        else
            out += run;
    }

    return juce::String::fromUTF8 (out.data(), static_cast<int> (out.size()));
}

double restoredNumber (const juce::var& value)
{
    return value.isString() ? withBoundedExponents (value.toString()).getDoubleValue() : static_cast<double> (value);
}

// Saved states come from anywhere. A restored value that is not a number would reach the
// parameters as NaN, so it is dropped and the parameter takes its default, as for a missing
// one. Every other value is stored as the value the parameter will really hold, so the next
// save writes what is in effect, not a text that merely started with a number.
void normaliseRestoredValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto child : tree)
    {
        auto* parameter = apvts.getParameter (child.getProperty ("id").toString());

        if (parameter == nullptr || ! child.hasProperty ("value"))
            continue;

        const auto value = restoredNumber (child.getProperty ("value"));

        if (std::isnan (value))
        {
            child.removeProperty ("value", nullptr);
            continue;
        }

        // Limited in double first: a huge value does not fit a float.
        const auto& range = parameter->getNormalisableRange();
        const auto limited = static_cast<float> (juce::jlimit<double> (range.start, range.end, value));
        child.setProperty ("value", parameter->convertFrom0to1 (parameter->convertTo0to1 (limited)), nullptr);
    }
}

// Reads the framework's saved-state layout as getXmlFromBinary does (magic number, stored length,
// at most the bytes present, up to the first zero byte), refusing text the framework's XML reader
// mishandles. Some white space, which changes nothing in a document, follows the text, for the
// reader that runs one character past the end of text cut inside a construct.
std::unique_ptr<juce::XmlElement> readSavedXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (storedLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const std::string_view view (text, ::strnlen (text, static_cast<size_t> (juce::jmin (sizeInBytes - 8, storedLength))));
    const auto length = static_cast<int> (view.size());

    if (! orbivex::isSafeForXmlReader (view))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (view.data(), length) + juce::String::repeatedString (" ", 16));
}

// The framework's reader accepts an attribute given twice, and a tree built from it keeps both:
// the parameter would take the first value and the next save would write the last. XML does not
// allow that, so such a state is ignored like any other that is not well-formed.
bool hasRepeatedAttributes (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        for (int i = 1; i < element->getNumAttributes(); ++i)
            for (int j = 0; j < i; ++j)
                if (element->getAttributeName (i) == element->getAttributeName (j))
                    return true;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return false;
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

const juce::String OrbivexAudioProcessor::getName() const { return "Orbivex"; }

void OrbivexAudioProcessor::prepareToPlay (double, int) {}

void OrbivexAudioProcessor::releaseResources() {}

void OrbivexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                hostBpm.store (*bpm);
                hostBpmValid.store (true);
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
const juce::String OrbivexAudioProcessor::getProgramName (int) { return {}; }
void OrbivexAudioProcessor::changeProgramName (int, const juce::String&) {}

void OrbivexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrbivexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readSavedXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()) || hasRepeatedAttributes (*xml))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    normaliseRestoredValues (tree, apvts);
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
    const auto* useHost = apvts.getRawParameterValue (useHostId);
    return useHost == nullptr || useHost->load() > 0.5f;
}

double OrbivexAudioProcessor::getManualBpm() const
{
    const auto* manual = apvts.getRawParameterValue (manualBpmId);
    return manual != nullptr ? onManualBpmGrid (manual->load()) : 120.0;
}

double OrbivexAudioProcessor::getHostBpm() const { return hostBpm.load(); }

double OrbivexAudioProcessor::getEffectiveBpm() const
{
    if (isUsingHostBpm() && hostBpmValid.load())
    {
        // A host that reports NaN or infinity gets the floor, not a table of "inf" values.
        const auto host = hostBpm.load();
        return std::isfinite (host) && host > 1.0 ? host : 1.0;
    }

    return juce::jmax (getManualBpm(), 1.0);
}

juce::AudioProcessorValueTreeState::ParameterLayout OrbivexAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { useHostId, 0 },
                                                            "Use Host BPM",
                                                            true));

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { manualBpmId, 0 },
                                                             "Manual BPM",
                                                             juce::NormalisableRange<float> (20.0f, 300.0f, static_cast<float> (1.0 / manualBpmStepsPerBpm), 1.0f),
                                                             120.0f));
    return layout;
}

// The wrappers create every instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrbivexAudioProcessor();
}
