/*
 * Builds saved plugin states and checks them together with the live processor. A block is four
 * magic bytes, a 32-bit little-endian length, UTF-8 text and a closing zero, so the text takes the
 * block's size less 9. The state check reads the parameters, saves them, checks the block's form
 * and restores it into a second processor to compare the two. Both checks return the first problem
 * found as text, or an empty string when there is none.
 */
#include "support/StateChecks.h"
#include "editor/JuceCompat.h"
#include "plugin/ParameterIds.h"

#include <cmath>
#include <cstring>
#include <limits>

juce::MemoryBlock saveState (OrbivexAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::String savedText (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
}

float rawValue (const OrbivexAudioProcessor& processor, const juce::String& id)
{
    if (const auto* value = processor.apvts.getRawParameterValue (id))
        return value->load();

    // An unknown id gives NaN, which equals nothing and lies in no range, so findStateProblem
    // reports it.
    return std::numeric_limits<float>::quiet_NaN();
}

juce::MemoryBlock makeSavedBlock (std::string_view text, const char* magic, std::optional<juce::uint32> storedLength)
{
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    // A storedLength that differs from the text's size gives a block whose header disagrees with
    // its content. By default "abc" stores 3 in a block of 12 bytes.
    out.writeInt (static_cast<int> (storedLength.value_or (static_cast<juce::uint32> (text.size()))));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String findBlockProblem (const juce::MemoryBlock& block)
{
    const auto size = block.getSize();
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Must come first: size is unsigned, so size - 9 would wrap on a shorter block. Exactly 9
    // bytes means empty text, which is refused too.
    if (size <= 9)
        return "saved block of " + juce::String (size) + " bytes";

    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return "saved block without the magic bytes";

    if (juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9)
        return "saved length " + juce::String (juce::ByteOrder::littleEndianInt (bytes + 4)) + " for a block of " + juce::String (size);

    if (bytes[size - 1] != 0)
        return "saved block without the trailing zero";

    // The search stops short of the last byte, since the closing zero belongs there.
    if (std::memchr (bytes + 8, 0, size - 9) != nullptr)
        return "zero byte inside the saved XML";

    if (! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (size - 9)))
        return "saved XML that is not valid UTF-8";

    if (savedText (block).containsAnyOf ("\r\n"))
        return "line break in the saved XML";

    return {};
}

juce::String findStateProblem (OrbivexAudioProcessor& processor)
{
    const auto useHost = rawValue (processor, ParameterIds::useHost);
    const auto manual = rawValue (processor, ParameterIds::manualBpm);

    if (! exactlyEqual (useHost, 0.0f) && ! exactlyEqual (useHost, 1.0f))
        return "useHost is " + juce::String (useHost);

    // Written as a negated range so that NaN, which fails both comparisons, is reported as well.
    if (! (manual >= 20.0f && manual <= 300.0f))
        return "manualBpm is " + juce::String (manual);

    if (processor.isUsingHostBpm() != exactlyEqual (useHost, 1.0f))
        return "isUsingHostBpm disagrees with the parameter";

    const auto effective = processor.getEffectiveBpm();

    if (! std::isfinite (effective) || effective < 1.0)
        return "effective tempo " + juce::String (effective);

    const auto block = saveState (processor);

    if (const auto problem = findBlockProblem (block); problem.isNotEmpty())
        return problem;

    OrbivexAudioProcessor copy;
    copy.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // No tolerance here: both values must come through the saved text unchanged.
    if (! exactlyEqual (rawValue (copy, ParameterIds::useHost), useHost) || ! exactlyEqual (rawValue (copy, ParameterIds::manualBpm), manual))
        return "restoring the saved block gives useHost " + juce::String (rawValue (copy, ParameterIds::useHost)) + ", manualBpm "
               + juce::String (rawValue (copy, ParameterIds::manualBpm)) + " instead of " + juce::String (useHost) + ", " + juce::String (manual);

    const auto original = processor.apvts.copyState();
    const auto restored = copy.apvts.copyState();

    if (! restored.isEquivalentTo (original))
        return "restoring the saved block gives " + restored.toXmlString (juce::XmlElement::TextFormat().singleLine()) + " instead of "
               + original.toXmlString (juce::XmlElement::TextFormat().singleLine());

    // Equivalent trees could still be written differently, so the bytes are compared as well.
    if (saveState (copy) != block)
        return "saving the restored copy gives other bytes";

    return {};
}
