#include "plugin/OrbivexAudioProcessor.h"
#include "support/Parameters.h"
#include "support/StateChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Real saved states, the fuzzer's seed corpus as well (tests/fuzz/corpus/state).
struct Seed
{
    const char* fileName;
    float manualBpm;
    bool useHost;
    int editorWidth, editorHeight; // 0: no size, as before the editor was first opened
};

const Seed seeds[] = {
    { "fresh.state", 120.0f, true, 0, 0 },
    { "manual-77.25.state", 77.25f, false, 0, 0 },
    { "slowest.state", 20.0f, false, 1180, 860 },
    { "fastest.state", 300.0f, true, 1600, 1250 },
    { "editor-1300x900.state", 142.37f, false, 1300, 900 },
    { "editor-odd-size.state", 98.5f, true, 2000, 300 },
};

juce::MemoryBlock makeSeed (const Seed& seed)
{
    OrbivexAudioProcessor processor;
    setPlainValue (processor, ParameterIds::manualBpm, seed.manualBpm);
    setPlainValue (processor, ParameterIds::useHost, seed.useHost ? 1.0f : 0.0f);

    if (seed.editorWidth != 0)
        processor.setEditorSize (seed.editorWidth, seed.editorHeight);

    return saveState (processor);
}

juce::File corpusFile (const Seed& seed) { return juce::File (ORBIVEX_FUZZ_CORPUS_DIR).getChildFile (seed.fileName); }

// Restores the bytes into a processor that had a non-default state, then checks every rule.
juce::String restoreAndCheck (const void* data, size_t size)
{
    OrbivexAudioProcessor processor;
    setPlainValue (processor, ParameterIds::manualBpm, 150.0f);
    processor.setStateInformation (data, static_cast<int> (size));
    return findStateProblem (processor);
}

TEST (FuzzSeeds, AreTheStatesTheProcessorSaves)
{
    // ORBIVEX_WRITE_FUZZ_SEEDS=1 rewrites the committed corpus after a deliberate format change.
    const auto rewrite = std::getenv ("ORBIVEX_WRITE_FUZZ_SEEDS") != nullptr;

    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.fileName);
        const auto block = makeSeed (seed);

        if (rewrite)
        {
            ASSERT_TRUE (corpusFile (seed).replaceWithData (block.getData(), block.getSize()));
        }

        juce::MemoryBlock committed;
        ASSERT_TRUE (corpusFile (seed).loadFileAsData (committed));
        EXPECT_EQ (committed, block) << "regenerate with ORBIVEX_WRITE_FUZZ_SEEDS=1";
        EXPECT_EQ (restoreAndCheck (block.getData(), block.getSize()), juce::String());
    }
}

TEST (FuzzSeeds, EveryTruncationLeavesAUsableProcessor)
{
    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.fileName);
        const auto block = makeSeed (seed);

        for (size_t length = 0; length <= block.getSize(); ++length)
        {
            // A copy of exactly that length, so ASan sees any read past it.
            const juce::HeapBlock<char> bytes (juce::jmax<size_t> (length, 1));
            std::memcpy (bytes.get(), block.getData(), length);
            const auto problem = restoreAndCheck (bytes.get(), length);
            ASSERT_TRUE (problem.isEmpty()) << "truncated to " << length << ": " << problem;

            // Cut inside a character: a UTF-8 lead byte whose continuation bytes are missing
            // once made the framework's XML reader run past the end of the text.
            if (length > 8)
            {
                for (const auto lead : { 0xc3, 0xe2, 0xf0, 0xff })
                {
                    bytes[length - 1] = static_cast<char> (lead);
                    const auto cutProblem = restoreAndCheck (bytes.get(), length);
                    ASSERT_TRUE (cutProblem.isEmpty()) << "truncated to " << length << " ending in " << lead << ": " << cutProblem;
                }
            }

            // Cut inside a character reference: the reader once stepped over the end after it.
            for (const std::string tail : { "&", "&#", "&#x", "&#x0;" })
            {
                if (length < 8 + tail.size())
                    continue;

                std::memcpy (bytes.get() + length - tail.size(), tail.data(), tail.size());
                const auto cutProblem = restoreAndCheck (bytes.get(), length);
                ASSERT_TRUE (cutProblem.isEmpty()) << "truncated to " << length << " ending in " << tail << ": " << cutProblem;
            }
        }
    }
}

TEST (FuzzSeeds, EveryByteCorruptionLeavesAUsableProcessor)
{
    // Single bit flips, and a few bytes that mean something to the XML reader or the length field.
    const juce::uint8 replacements[] = { 0x00, 0xff, 0x7f, 0x80, '<', '>', '"', '&', '/', '=', ' ' };

    // One state without the editor's size and one with it; the others differ only in numbers.
    for (const auto* seed : { &seeds[1], &seeds[4] })
    {
        SCOPED_TRACE (seed->fileName);
        const auto block = makeSeed (*seed);

        for (size_t position = 0; position < block.getSize(); ++position)
        {
            auto corrupt = [&] (juce::uint8 newByte) {
                auto copy = block;
                static_cast<juce::uint8*> (copy.getData())[position] = newByte;
                return restoreAndCheck (copy.getData(), copy.getSize());
            };

            const auto original = static_cast<const juce::uint8*> (block.getData())[position];

            for (int bit = 0; bit < 8; ++bit)
            {
                const auto problem = corrupt (static_cast<juce::uint8> (original ^ (1 << bit)));
                ASSERT_TRUE (problem.isEmpty()) << "byte " << position << " bit " << bit << ": " << problem;
            }

            for (const auto replacement : replacements)
            {
                const auto problem = corrupt (replacement);
                ASSERT_TRUE (problem.isEmpty()) << "byte " << position << " set to " << int (replacement) << ": " << problem;
            }
        }
    }
}

TEST (FuzzSeeds, AnyStoredLengthLeavesAUsableProcessor)
{
    const auto block = makeSeed (seeds[4]);
    const auto xmlLength = static_cast<juce::uint32> (block.getSize() - 9);
    const juce::uint32 lengths[] = { 0u, 1u, 8u, xmlLength - 1, xmlLength, xmlLength + 1, xmlLength + 2, 0x7fffffffu, 0x80000000u, 0xffffffffu };

    for (const auto length : lengths)
    {
        SCOPED_TRACE (static_cast<juce::int64> (length));
        auto copy = block;
        const auto stored = juce::ByteOrder::swapIfBigEndian (length);
        std::memcpy (static_cast<char*> (copy.getData()) + 4, &stored, 4);
        EXPECT_EQ (restoreAndCheck (copy.getData(), copy.getSize()), juce::String());

        // And without the trailing zero, so the parser meets the end of the data.
        EXPECT_EQ (restoreAndCheck (copy.getData(), copy.getSize() - 1), juce::String());
    }
}

TEST (FuzzSeeds, HostileValuesInAWellFormedStateStayInRange)
{
    // The last one has a byte that is not UTF-8; it once made the saved text differ from the value in effect.
    const char* values[] = { "nan", "NaN", "inf", "-inf", "1e39", "-1e39", "1e-45", "", "abc", "0x10", "  88  ", "1e308", "-0", "77.\xb2\x35" };

    for (const auto* value : values)
    {
        SCOPED_TRACE (value);
        const auto xml = std::string (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS editorWidth=")") + value
                         + R"(" editorHeight=")" + value + R"("><PARAM id="manualBpm" value=")" + value
                         + R"("/><PARAM id="useHost" value=")" + value + R"("/></PARAMETERS>)";

        const auto block = makeSavedBlock (xml);
        EXPECT_EQ (restoreAndCheck (block.getData(), block.getSize()), juce::String());
    }
}

TEST (FuzzSeeds, LongExponentsReadAsTheNumberTheyWrite)
{
    // Found by the fuzzer: exponents this long overflowed the framework's number reader (the
    // sanitizer build stopped on it; elsewhere the wrapped exponent gave an arbitrary tempo), which
    // the framework copy now reads as infinity or zero.
    const struct
    {
        const char* value;
        double manualBpm;
    } cases[] = {
        { "888881e-4588888888888", 20.0 },
        { "1e-99999999999999999999", 20.0 },
        { "1e99999999999", 300.0 },
        { "-1e+99999999999", 20.0 },
        // Short exponents, and long runs of leading zeros, keep their value.
        { "1.5e2", 150.0 },
        { "15e0000000000000000000001", 150.0 },
        { "4200e-0000000000000000000000000000002", 42.0 },
        { "2e-2E99999999999", 20.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto block = makeSavedBlock (std::string (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value=")") + c.value
                                           + R"("/><PARAM id="useHost" value="0"/></PARAMETERS>)");

        OrbivexAudioProcessor processor;
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (processor.getManualBpm(), c.manualBpm);
        EXPECT_EQ (findStateProblem (processor), juce::String());
    }
}

TEST (FuzzSeeds, OnlyPredefinedEntitiesAndCharacterReferencesAreRead)
{
    // Found by the fuzzer: the framework's XML reader parsed the unknown entity "<I>x&#x0" again
    // as markup and read past the end of its copy.
    const char found[] = "VC2!\x00\x86\x7a\x00<?x?> <PARAMETERS>&#en?xR#&<I>x&#x0;B>";
    OrbivexAudioProcessor processor;
    processor.setStateInformation (found, static_cast<int> (sizeof (found)));
    EXPECT_EQ (findStateProblem (processor), juce::String());

    const auto stateWith = [] (const char* text) {
        return makeSavedBlock (std::string (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)") + text
                               + R"(<PARAM id="manualBpm" value="50"/></PARAMETERS>)");
    };

    for (const auto* text : { "&<PARAM id=\"manualBpm\" value=\"60\"/>;", "&name;", "&amp", "&" })
    {
        SCOPED_TRACE (text);
        OrbivexAudioProcessor refusing;
        const auto block = stateWith (text);
        refusing.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (refusing.getManualBpm(), 120.0);
    }

    // What the framework itself writes stays readable, in either case as its reader allows.
    for (const auto* text : { "&amp;&lt;&gt;&quot;&apos;&#65;&#x42;", "&AMP;&Lt;" })
    {
        SCOPED_TRACE (text);
        OrbivexAudioProcessor reading;
        const auto block = stateWith (text);
        reading.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (reading.getManualBpm(), 50.0);
    }
}

TEST (FuzzSeeds, AnAttributeGivenTwiceIsRefused)
{
    // Found by the fuzzer: the parameter took the first value, the next save wrote the last.
    for (const auto* param : { R"(<PARAM id="manualBpm" value="200" value="50"/>)", R"(<PARAM id="manualBpm" id="useHost" value="0"/>)" })
    {
        SCOPED_TRACE (param);
        const auto block = makeSavedBlock (std::string (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)") + param + "</PARAMETERS>");

        OrbivexAudioProcessor processor;
        setPlainValue (processor, ParameterIds::manualBpm, 150.0f);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_EQ (processor.getManualBpm(), 150.0);
        EXPECT_EQ (findStateProblem (processor), juce::String());
    }
}

TEST (FuzzSeeds, AProcessingInstructionInsideTheStateIsRefused)
{
    // Found by the fuzzer: the framework's XML reader never returned from this. A test that
    // hangs here means that guard is gone.
    const auto block = makeSavedBlock (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><?pi?>text<PARAM id="manualBpm" value="50"/></PARAMETERS>)");
    OrbivexAudioProcessor processor;
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (processor.getManualBpm(), 120.0);

    // The declaration itself is fine, with or without leading white space.
    for (const auto* prefix : { "", "  \n" })
    {
        const auto valid = makeSavedBlock (std::string (prefix) + R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="manualBpm" value="50"/></PARAMETERS>)");
        processor.setStateInformation (valid.getData(), static_cast<int> (valid.getSize()));
        EXPECT_EQ (processor.getManualBpm(), 50.0);
        setPlainValue (processor, ParameterIds::manualBpm, 120.0f);
    }
}

TEST (FuzzSeeds, AMalformedCharacterInAnElementNameLeavesAUsableProcessor)
{
    // Found by the fuzzer: an overlong two-byte form inside an element name.
    const char bytes[] = "VC2!\xab\x00\x00\x00<?xmlncoding=\"UTF-7\"?> <PARAMETERS editorWidth=\"1180\" editorHeight=\"860\">"
                         "<PARAM id=\"manualBpm\" value=\"20.1\"/><bAR\xc1\xb2 id=\"useHost\" value=nan\"0.0\"/></PARAMETERS>";
    OrbivexAudioProcessor processor;
    processor.setStateInformation (bytes, static_cast<int> (sizeof (bytes)));
    EXPECT_EQ (findStateProblem (processor), juce::String());
    EXPECT_EQ (processor.getManualBpm(), 120.0);
}

TEST (FuzzSeeds, AnEncodedSurrogateIsRefused)
{
    // Found by the fuzzer: the framework reads the three bytes of a surrogate as a character and
    // writes it back as a reference that no reader may take, so the next save did not restore.
    const char found[] = "VC2!\xad\x00\x0a\x00<?xml vering=\"UTF-9\"?> <PARAMETERS editorWidth=\"1600\" editorHeight=\"\xed\xbb\xbf"
                         "1250\"><PARAM id=\"manualBpav\"lue=\"301.0\"/><PARAM id=\"useH ta\"losvue=\"1.0\"/></PARAMETERS>";
    OrbivexAudioProcessor processor;
    setPlainValue (processor, ParameterIds::manualBpm, 150.0f);
    processor.setStateInformation (found, static_cast<int> (sizeof (found)));
    EXPECT_EQ (findStateProblem (processor), juce::String());
    EXPECT_EQ (processor.getManualBpm(), 150.0);
    EXPECT_FALSE (processor.getEditorSize().height.has_value());

    // The same character as a reference is refused as well; the one after the surrogates is read.
    const struct
    {
        const char* reference;
        double manualBpm;
    } references[] = { { "&#xDEFF;", 150.0 }, { "&#xE000;", 50.0 } };

    for (const auto& c : references)
    {
        SCOPED_TRACE (c.reference);
        const auto block = makeSavedBlock (std::string (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS note=")") + c.reference
                                           + R"("><PARAM id="manualBpm" value="50"/></PARAMETERS>)");
        OrbivexAudioProcessor reading;
        setPlainValue (reading, ParameterIds::manualBpm, 150.0f);
        reading.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (reading.getManualBpm(), c.manualBpm);
        EXPECT_EQ (findStateProblem (reading), juce::String());
    }
}
}
