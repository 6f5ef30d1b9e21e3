#include "BinaryData.h"
#include "editor/JuceCompat.h"
#include "editor/OrbivexAudioProcessorEditor.h"
#include "state/SettingsFileGuard.h"
#include "support/HangWatchdog.h"
#include "support/XmlTexts.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
#include "support/ScopedHostLocale.h"
#endif

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

// The framework's own readers, as the build's patched copy has them: each case here crashed, hung
// or aborted the process on the framework as Debian ships it.
namespace
{

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (const auto value : values)
        block.append (&value, 1);

    return block;
}

TEST (FrameworkFixes, Base64CountsTheTextCannotHoldAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* text;
        bool decodes;
        size_t size;
    };

    // "AAAA" holds three bytes.
    const Case cases[] = {
        { "-1.AAAA", false, 0 },
        { "4294967295.AAAA", false, 0 },
        { "2147483648.AAAA", false, 0 },
        { "18446744073709551615.AAAA", false, 0 },
        { "99999999999999999999999.AAAA", false, 0 },
        { "4.AAAA", false, 0 },
        { "3.AAAA", true, 3 },
        { "1.AAAA", true, 1 },
        { "0.", true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::MemoryBlock block ("kept", 4);
        bool decodes = false;
        EXPECT_NO_THROW (decodes = block.fromBase64Encoding (c.text));
        EXPECT_EQ (decodes, c.decodes);

        if (c.decodes)
            EXPECT_EQ (block.getSize(), c.size);
        else
            EXPECT_EQ (block, juce::MemoryBlock ("kept", 4)) << "a refused text leaves the block as it was";
    }
}

TEST (FrameworkFixes, Base64TheFrameworkWritesStillDecodes)
{
    juce::Random random (7);

    for (const auto size : { 0, 1, 2, 3, 4, 5, 6, 7, 100, 1001, 65536 })
    {
        SCOPED_TRACE (size);
        juce::MemoryBlock original (static_cast<size_t> (size));
        random.fillBitsRandomly (original.getData(), original.getSize());

        juce::MemoryBlock decoded;
        ASSERT_TRUE (decoded.fromBase64Encoding (original.toBase64Encoding()));
        ASSERT_EQ (decoded.getSize(), original.getSize());
        EXPECT_EQ (decoded, original);
    }
}

// The framework's property files write every value that holds an element on one line when they
// load; an element after text was written indented there, with line breaks of nothing.
TEST (FrameworkFixes, AnElementAfterTextIsWrittenOnOneLine)
{
    const juce::String longValue ("a value long enough that a line written with indentation would wrap before it");

    for (const auto& text : { juce::String ("<a>text<b><c/></b></a>"), "<a>text<b x=\"" + longValue + "\" y=\"" + longValue + "\"/></a>", juce::String ("<a><b/>text<c>more<d><e/></d></c></a>") })
    {
        SCOPED_TRACE (text);
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), text);
    }

    // Written with indentation, as a settings file is, it still reads back the same.
    const auto xml = juce::parseXML ("<a>text<b><c/></b></a>");
    ASSERT_NE (xml, nullptr);
    const auto again = juce::parseXML (xml->toString (juce::XmlElement::TextFormat().withoutHeader()));
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->getChildByName ("b") != nullptr && again->getChildByName ("b")->getChildByName ("c") != nullptr);
}

// An empty block's data is a null pointer, which the comparison handed to memcmp: undefined
// behaviour, which stops the sanitizer builds.
TEST (FrameworkFixes, EmptyMemoryBlocksCompareEqual)
{
    const juce::MemoryBlock empty;
    const char* const nothing = nullptr;

    EXPECT_EQ (empty, juce::MemoryBlock());
    EXPECT_TRUE (empty.matches (nothing, 0));
    EXPECT_TRUE (empty.matches ("", 0));
    EXPECT_NE (empty, juce::MemoryBlock ("a", 1));
    EXPECT_FALSE (juce::MemoryBlock ("a", 1).matches ("b", 1));
}

struct BinaryTree
{
    const char* what;
    juce::MemoryBlock data;
};

// A tree's binary form: type name, property count, properties, child count, children.
juce::MemoryBlock treeWithCounts (int numProperties, int numChildren)
{
    juce::MemoryOutputStream out;
    out.writeString ("a");
    out.writeCompressedInt (numProperties);
    out.writeCompressedInt (numChildren);
    return out.getMemoryBlock();
}

juce::MemoryBlock nestedTrees (int levels)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < levels; ++i)
    {
        out.writeString ("a");
        out.writeCompressedInt (0);
        out.writeCompressedInt (1);
    }

    return out.getMemoryBlock();
}

// A tree with one property whose value is the given var bytes.
juce::MemoryBlock treeWithValue (const juce::MemoryBlock& value)
{
    juce::MemoryOutputStream out;
    out.writeString ("a");
    out.writeCompressedInt (1);
    out.writeString ("v");
    out.write (value.getData(), value.getSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock nestedArrays (int levels)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < levels; ++i)
    {
        out.writeCompressedInt (2);
        out.writeByte (6); // an array
        out.writeCompressedInt (1);
    }

    return out.getMemoryBlock();
}

int depthOf (const juce::ValueTree& tree)
{
    auto depth = 0;

    for (auto t = tree; t.isValid(); t = t.getChild (0))
        ++depth;

    return depth;
}

TEST (FrameworkFixes, BinaryTreesWithWildCountsOrNestingAreReadInBoundedTimeAndStack)
{
    // Each of these looped for minutes, exhausted memory or overflowed the stack.
    const HangWatchdog watchdog ("reading damaged binary trees", 60);

    juce::MemoryOutputStream hugeArray;
    hugeArray.writeCompressedInt (2);
    hugeArray.writeByte (6);
    hugeArray.writeCompressedInt (0x7fffffff);

    juce::MemoryOutputStream hugeBinary;
    hugeBinary.writeCompressedInt (0x7fffffff);
    hugeBinary.writeByte (7);

    const BinaryTree cases[] = {
        { "two billion properties", treeWithCounts (0x7fffffff, 0) },
        { "two billion children", treeWithCounts (0, 0x7fffffff) },
        { "children nested 200,000 deep", nestedTrees (200'000) },
        { "an array of two billion values", treeWithValue (hugeArray.getMemoryBlock()) },
        { "a binary value of two gigabytes", treeWithValue (hugeBinary.getMemoryBlock()) },
        { "arrays nested 200,000 deep", treeWithValue (nestedArrays (200'000)) },
        { "a count cut short", bytes ({ 'a', 0, 0x04, 0xff }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto tree = juce::ValueTree::readFromData (c.data.getData(), c.data.getSize());
        EXPECT_LE (depthOf (tree), 256);
    }
}

TEST (FrameworkFixes, BinaryTreesTheFrameworkWritesStillReadBack)
{
    juce::ValueTree tree ("root");
    tree.setProperty ("number", 12, nullptr);
    tree.setProperty ("text", "caf\xc3\xa9", nullptr);
    tree.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.5 } }, nullptr);
    tree.setProperty ("blob", juce::var (juce::MemoryBlock ("\0\1\2", 3)), nullptr);
    auto child = tree;

    for (int i = 0; i < 100; ++i)
    {
        juce::ValueTree next ("level");
        next.setProperty ("index", i, nullptr);
        child.appendChild (next, nullptr);
        child = next;
    }

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto read = juce::ValueTree::readFromData (out.getData(), out.getDataSize());
    EXPECT_TRUE (read.isEquivalentTo (tree));
}

// The standalone decodes the plug-in's state from its settings file at start-up.
TEST (FrameworkFixes, SettingsWhosePluginStateCountDoesNotMatchItsTextAreRefused)
{
    const auto folder = juce::File::createTempFile ("orbivex-state-count");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Orbivex.settings");

    juce::MemoryBlock state ("VC2!", 4);
    const auto good = state.toBase64Encoding();

    struct Case
    {
        juce::String filterState;
        bool readable;
    };

    const Case cases[] = {
        { good, true },
        { "", true },
        { "0.", true },
        { "-1." + good.fromFirstOccurrenceOf (".", false, false), false },
        { "4294967295." + good.fromFirstOccurrenceOf (".", false, false), false },
        { "5." + good.fromFirstOccurrenceOf (".", false, false), false },
        { "3." + good.fromFirstOccurrenceOf (".", false, false), false },
        { "4." + good.fromFirstOccurrenceOf (".", false, false) + "!", false },
        { "4" + good.fromFirstOccurrenceOf (".", false, false), false },
        { " 4." + good.fromFirstOccurrenceOf (".", false, false), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.filterState);
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        file.deleteFile();
        {
            juce::PropertiesFile settings (file, options);
            settings.setValue ("filterState", c.filterState);
            ASSERT_TRUE (settings.saveIfNeeded());
        }

        EXPECT_EQ (isUndamagedSettingsFile (file), c.readable);
    }

    folder.deleteRecursively();
}

// Every build reads a number from text as the nearest double, so a state saved by one build is
// restored by the other as the same number, and saving it again gives the same text.
TEST (FrameworkFixes, NumbersReadFromTextAreTheNearestDouble)
{
    const auto nearest = [] (const char* text) {
        double value = 0.0;
        std::from_chars (text, text + std::strlen (text), value);
        return value;
    };

    for (const auto* text : { "97.25", "140.0123", "0.1", "-273.15", "120.00000000000001", "1e22", "1e23", "1e300", "6.02214076e23", "1.7976931348623157e308", "2.2250738585072014e-308" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (juce::String (text).getDoubleValue(), nearest (text));
    }

    EXPECT_EQ (juce::String ("1e309").getDoubleValue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ (juce::String ("-2e308").getDoubleValue(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (juce::String ("1e-330").getDoubleValue(), 0.0);

    // Tempos on the ten-thousandth grid the plug-in saves them on, as the framework writes them
    // (fifteen figures), and wilder numbers in their shortest exact scientific text: each reads back as itself.
    std::mt19937_64 random { 20261221 };
    std::uniform_real_distribution<double> tempo { 1.0, 1000.0 };
    std::uniform_int_distribution<int> exponent { -300, 300 };
    int misread = 0;

    for (int i = 0; i < 20000; ++i)
    {
        juce::String text;
        auto value = tempo (random);

        if (i % 2 == 0)
        {
            value = std::round (value * 10000.0) / 10000.0;
            text = juce::var (value).toString();
        }
        else
        {
            value *= std::pow (10.0, exponent (random));
            char shortest[32] {};
            std::to_chars (std::begin (shortest), std::end (shortest) - 1, value, std::chars_format::scientific);
            text = shortest;
        }

        if (! exactlyEqual (text.getDoubleValue(), value) && misread++ < 5)
        {
            ADD_FAILURE() << text << " reads back as " << juce::String (text.getDoubleValue(), 17);
        }
    }

    EXPECT_EQ (misread, 0);
}

// A number's exponent too long for an int is far past a double's range: it reads as infinity or
// zero, never as what the overflowed digits happen to leave.
TEST (FrameworkFixes, NumbersWithLongExponentsAreInfinityOrZero)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* text;
        double expected;
    };

    const Case cases[] = {
        { "1e4294967296", inf },
        { "1e4294967297", inf },
        { "-1e99999999999999999999", -inf },
        { "1e+2147483648", inf },
        { "1e-4294967296", 0.0 },
        { "1e-4294967297", 0.0 },
        { "120e-00000000000000000001", 12.0 },
        { "1.5e0000000000000000000002", 150.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (juce::String (c.text).getDoubleValue(), c.expected);

        const juce::String held (c.text);
        auto text = held.getCharPointer();
        EXPECT_EQ (juce::CharacterFunctions::readDoubleValue (text), c.expected);
        EXPECT_TRUE (text.isEmpty()) << "the whole exponent is read";
    }
}

// The XML reader, given text from outside: each case here hung it, read it past the end of its text
// or took it as text it does not hold.
class FrameworkXml : public ::testing::Test
{
protected:
    // The reader reads a file's bytes in place, up to the first zero: what lies past it shows
    // whether the reader stepped over its end.
    std::unique_ptr<juce::XmlElement> parseFileHolding (const std::string& bytes) const
    {
        const auto file = folder.getChildFile ("text.xml");
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return juce::XmlDocument::parse (file);
    }

    static std::unique_ptr<juce::XmlElement> parse (const std::string& text)
    {
        return juce::XmlDocument::parse (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    }

    juce::TemporaryFile temporary;
    juce::File folder = [this] {
        const auto f = temporary.getFile();
        f.createDirectory();
        return f;
    }();

    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (FrameworkXml, ProcessingInstructionsBeforeTextAreSkipped)
{
    const HangWatchdog watchdog ("reading a processing instruction before text", 60);

    const auto xml = parse ("<a><?pi?>text<?pi two?> more<b/></a>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAllSubText(), "text more");
    EXPECT_NE (xml->getChildByName ("b"), nullptr);

    EXPECT_EQ (parse ("<a><?pi?>text"), nullptr);
    EXPECT_EQ (parse ("<a>text<?pi never closed</a>"), nullptr);
}

TEST_F (FrameworkXml, EndingInsideACharacterReferenceIsAnError)
{
    // "</a>" past the zero would close the element had the reader stepped over it.
    for (const std::string text : { "<a>&#x1", "<a>&#x", "<a b=\"&#x1", "<a>&#1" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (parseFileHolding (text + std::string (1, '\0') + "</a>\"/></a>"), nullptr);
        EXPECT_EQ (parse (text), nullptr);
    }

    const auto xml = parse ("<a b=\"&#x41;&#66;\">&#x43;&#68;</a>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("b"), "AB");
    EXPECT_EQ (xml->getAllSubText(), "CD");
}

TEST_F (FrameworkXml, UndeclaredEntitiesAreAnError)
{
    for (const char* text : { "<a>&foo;</a>", "<a b=\"&foo;\"/>", "<a>&<b>;</a>", "<a>&<b x='&#x1>;</a>", "<a>&;</a>" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (parse (text), nullptr);
    }

    const auto xml = parse (R"(<a b="&amp;&AMP;&lt;&gt;&quot;&apos;">&amp;&lt;b/&gt;</a>)");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("b"), "&&<>\"'");
    EXPECT_EQ (xml->getAllSubText(), "&<b/>");

    // A document's own entities still expand.
    const auto declared = parse (R"(<!DOCTYPE a [<!ENTITY e "tempo">]><a>&e;</a>)");
    ASSERT_NE (declared, nullptr);
    EXPECT_EQ (declared->getAllSubText(), "tempo");
}

TEST_F (FrameworkXml, NestingPastTheReadersLimitIsAnError)
{
    const HangWatchdog watchdog ("reading deep nesting", 120);

    EXPECT_NE (parse (nested (256)), nullptr);
    EXPECT_EQ (parse (nested (257)), nullptr);

    // Deep enough to exhaust any thread's stack, a level at a time.
    EXPECT_EQ (parse (nested (1000000)), nullptr);
    EXPECT_EQ (parse (nested (1000000, "<a b='1'>")), nullptr);
}

TEST_F (FrameworkXml, Utf8LeadBytesWithoutTheirContinuationStayInTheText)
{
    // A lead byte at the end of the text, in an element's text and in an attribute.
    for (const std::string text : { "<a>\xf1", "<a>\xe2\x82", "<a>\xc3", "<a b=\"\xf1" })
    {
        SCOPED_TRACE (juce::String::toHexString (text.data(), static_cast<int> (text.size())));
        EXPECT_EQ (parseFileHolding (text + std::string (1, '\0') + "</a>\"/></a>"), nullptr);
    }

    // One whose continuation is cut short by another character.
    const auto broken = parseFileHolding ("<a>\xf1x</a>");
    ASSERT_NE (broken, nullptr);
    EXPECT_EQ (broken->getAllSubText().getLastCharacter(), 'x');

    const auto wellFormed = parse ("<a b=\"\xc3\xa9\">\xe2\x82\xac\xf0\x9f\x8e\xb5</a>");
    ASSERT_NE (wellFormed, nullptr);
    EXPECT_EQ (wellFormed->getStringAttribute ("b"), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
    EXPECT_EQ (wellFormed->getAllSubText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac\xf0\x9f\x8e\xb5")));
}

#if JUCE_LINUX
// A face made from memory needs no list of the system's fonts. The framework used to scan every font
// folder as it made its first such face, before any font was asked for by name; a folder that gets a
// font only after the face is made shows whether it did.
TEST (FrameworkFixes, AFaceFromMemoryScansNoFontFolder)
{
    const auto folder = juce::File::createTempFile ("fonts");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (setenv ("JUCE_FONT_PATH", folder.getFullPathName().toRawUTF8(), 1), 0);

    const juce::ScopeGuard restore { [&folder] {
        unsetenv ("JUCE_FONT_PATH");
        folder.deleteRecursively();
    } };

    const auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::OrbivexSans_ttf, static_cast<size_t> (BinaryData::OrbivexSans_ttfSize));
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Orbivex Sans");

    ASSERT_TRUE (folder.getChildFile ("Late.ttf").replaceWithData (BinaryData::OrbivexSansBold_ttf, static_cast<size_t> (BinaryData::OrbivexSansBold_ttfSize)));
    const auto names = juce::Font::findAllTypefaceNames();

    if (! names.isEmpty() && ! names.contains ("Orbivex Sans"))
        GTEST_SKIP() << "fonts were listed by name earlier in this process, from the system's folders";

    EXPECT_EQ (names.joinIntoString (", "), "Orbivex Sans") << "the font folder was scanned before any font was asked for by name";
}
#endif

#if JUCE_LINUX
// A host's locale is the host's. The framework asked for the user's language by making the
// environment's locale the process's own, and JUCE 8 asks at every text it lays out: the first
// painted editor left a host that keeps the C locale with the user's, decimal commas and all.
TEST (FrameworkFixes, AskingForTheLanguageLeavesTheProcessLocaleAlone)
{
    // The user's locale is not the one the host runs in.
    const ScopedHostLocale locale ("C.UTF-8");
    ASSERT_TRUE (locale.isReady());

    {
        OrbivexAudioProcessor processor;
        OrbivexAudioProcessorEditor editor (processor);
        editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        processor.editorBeingDeleted (&editor);
    }

    EXPECT_EQ (ScopedHostLocale::current(), "C") << "after painting an editor";
    ASSERT_NE (std::setlocale (LC_ALL, "C"), nullptr);

    juce::SystemStats::getUserLanguage();
    juce::SystemStats::getUserRegion();
    juce::SystemStats::getDisplayLanguage();
    EXPECT_EQ (ScopedHostLocale::current(), "C") << "after asking for the language";
}
#endif
}
