#include "state/SavedState.h"

#include "state/XmlReaderGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
double restoredNumber (const juce::var& value)
{
    return value.isString() ? value.toString().getDoubleValue() : static_cast<double> (value);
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
// at most the bytes present, up to the first zero byte), refusing any text that is not one of ours:
// larger than any state written here, not canonical UTF-8, or not one element in the plain form.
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

    if (view.size() > maximumXmlBytes || ! isCanonicalUtf8 (view) || xmlShapeOf (view) != XmlShape::wellFormed)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (view.data(), length));
}

// The framework's reader accepts an attribute given twice, and a tree built from it keeps both:
// the parameter would take the first value and the next save would write the last. XML does not
// allow that, so such a state is ignored like any other that is not well-formed. Sorted rather
// than compared pairwise: a hostile state may carry thousands of attributes.
bool hasRepeatedAttributes (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending { &root };
    std::vector<juce::String> names;

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        names.clear();

        for (int i = 0; i < element->getNumAttributes(); ++i)
            names.push_back (element->getAttributeName (i));

        std::sort (names.begin(), names.end());

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return true;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return false;
}

// The framework connects each parameter to the last child that names it, and saves the value in
// force there only: an earlier child naming the same parameter would be saved again as it came,
// stale. It is dropped, so a parameter given twice is read once, as the framework reads it, and
// saved once.
void dropShadowedParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    std::vector<juce::String> named;

    for (auto i = tree.getNumChildren(); --i >= 0;)
    {
        const auto id = tree.getChild (i).getProperty ("id").toString();

        if (apvts.getParameter (id) == nullptr)
            continue;

        if (std::find (named.begin(), named.end(), id) != named.end())
            tree.removeChild (i, nullptr);
        else
            named.push_back (id);
    }
}
}

juce::ValueTree readSavedState (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& apvts)
{
    const auto xml = readSavedXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()) || hasRepeatedAttributes (*xml))
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    dropShadowedParameters (tree, apvts);
    normaliseRestoredValues (tree, apvts);
    return tree;
}

std::optional<double> takeSavedHostBpm (juce::ValueTree& state)
{
    if (! state.hasProperty (savedHostBpmKey))
        return std::nullopt;

    const auto bpm = restoredNumber (state.getProperty (savedHostBpmKey));
    state.removeProperty (savedHostBpmKey, nullptr);

    if (! std::isfinite (bpm) || bpm <= 0.0)
        return std::nullopt;

    return bpm;
}
