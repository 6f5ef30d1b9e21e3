#include "support/StateChecks.h"
#include "editor/JuceCompat.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
juce::MemoryBlock save (OrbivexAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

float raw (const OrbivexAudioProcessor& processor, const char* id)
{
    if (const auto* value = processor.apvts.getRawParameterValue (id))
        return value->load();

    return std::numeric_limits<float>::quiet_NaN();
}
}

namespace orbivex::test
{
juce::String findBlockProblem (const juce::MemoryBlock& block)
{
    const auto size = block.getSize();
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    if (size <= 9)
        return "saved block of " + juce::String (size) + " bytes";

    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return "saved block without the magic bytes";

    if (juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9)
        return "saved length " + juce::String (juce::ByteOrder::littleEndianInt (bytes + 4)) + " for a block of " + juce::String (size);

    if (bytes[size - 1] != 0)
        return "saved block without the trailing zero";

    if (std::memchr (bytes + 8, 0, size - 9) != nullptr)
        return "zero byte inside the saved XML";

    if (! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (size - 9)))
        return "saved XML that is not valid UTF-8";

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (size - 9));

    if (text.containsAnyOf ("\r\n"))
        return "line break in the saved XML";

    return {};
}

juce::String findStateProblem (OrbivexAudioProcessor& processor)
{
    const auto useHost = raw (processor, "useHost");
    const auto manual = raw (processor, "manualBpm");

    if (! orbivex::exactlyEqual (useHost, 0.0f) && ! orbivex::exactlyEqual (useHost, 1.0f))
        return "useHost is " + juce::String (useHost);

    if (! (manual >= 20.0f && manual <= 300.0f))
        return "manualBpm is " + juce::String (manual);

    if (processor.isUsingHostBpm() != orbivex::exactlyEqual (useHost, 1.0f))
        return "isUsingHostBpm disagrees with the parameter";

    const auto effective = processor.getEffectiveBpm();

    if (! std::isfinite (effective) || effective < 1.0)
        return "effective tempo " + juce::String (effective);

    const auto block = save (processor);

    if (const auto problem = findBlockProblem (block); problem.isNotEmpty())
        return problem;

    OrbivexAudioProcessor copy;
    copy.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    if (! orbivex::exactlyEqual (raw (copy, "useHost"), useHost) || ! orbivex::exactlyEqual (raw (copy, "manualBpm"), manual))
        return "restoring the saved block gives useHost " + juce::String (raw (copy, "useHost")) + ", manualBpm "
               + juce::String (raw (copy, "manualBpm")) + " instead of " + juce::String (useHost) + ", " + juce::String (manual);

    const auto original = processor.apvts.copyState();
    const auto restored = copy.apvts.copyState();

    if (! restored.isEquivalentTo (original))
        return "restoring the saved block gives " + restored.toXmlString (juce::XmlElement::TextFormat().singleLine()) + " instead of "
               + original.toXmlString (juce::XmlElement::TextFormat().singleLine());

    if (save (copy) != block)
        return "saving the restored copy gives other bytes";

    return {};
}
}
