/*
 * Checks with tables of short texts how xmlShapeOf sorts a text into three shapes and which values
 * isPlainValue lets through. nested supplies the deep cases, set around maximumXmlDepth so that a
 * limit off by one shows. Each value is also handed to juce::parseXML, whether it passes or not,
 * so that the rule is tried against the reader it stands in front of. The tests with deep nesting
 * hold a HangWatchdog while they run.
 */
#include "state/XmlReaderGuard.h"
#include "support/HangWatchdog.h"
#include "support/XmlTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Lets the checks compare names, so that a failure prints words and not bare enumerator numbers.
const char* nameOf (XmlShape shape)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators will point
    // here when a shape is added.
    switch (shape)
    {
        case XmlShape::noElement:
            return "no element";
        case XmlShape::wellFormed:
            return "well-formed";
        case XmlShape::damaged:
            return "damaged";
    }

    return "?";
}

TEST (XmlShape, IsJudgedAsTheReaderWouldSeeTheText)
{
    struct Case
    {
        const char* what;
        std::string text;
        XmlShape expected;
    };

    // What comes first decides. Plain text before any element means there is none, even after a
    // complete comment or instruction, while a comment left open is damage. An instruction is
    // accepted before the element but not inside it. Once the element is closed the rest no longer
    // counts. The last code point is 0x10FFFF, or 1114111, so 1114112 is the first number past it.
    const Case cases[] = {
        { "empty", "", XmlShape::noElement },
        { "white space", " \t\r\n", XmlShape::noElement },
        { "a number", "1300", XmlShape::noElement },
        { "a path with markup in it", "/home/someone/R&D/<a><?pi?>x.state", XmlShape::noElement },
        { "a processing instruction, then text", "<?pi?>text", XmlShape::noElement },
        { "a comment, then text", "<!-- c --> plain", XmlShape::noElement },
        { "an empty element", "<a/>", XmlShape::wellFormed },
        { "a property file", std::string (declaration) + "\n<PROPERTIES>\n  <VALUE name=\"editorWidth\" val=\"1300\"/>\n</PROPERTIES>\n", XmlShape::wellFormed },
        { "every entity, quote, comment and character data", R"(<a b='1' c="&amp;&lt;&#60;&#x3C;&AMP;&quot;">t&gt;<!-- <b> --><![CDATA[<c>]]></a>)", XmlShape::wellFormed },
        { "junk after the element, which the reader never reads", "<a></a>trailing <junk", XmlShape::wellFormed },
        { "a processing instruction inside", "<a><?pi?>text</a>", XmlShape::damaged },
        { "a space after '<'", "< a/>", XmlShape::damaged },
        { "an unquoted attribute", "<a b=c/>", XmlShape::damaged },
        { "'<' in an attribute", R"(<a b="<"/>)", XmlShape::damaged },
        { "another close tag", "<a></b>", XmlShape::damaged },
        { "a close tag with more in it", "<a></a x>", XmlShape::damaged },
        // The reader steps over the character after these, a '<' among them.
        { "a hexadecimal reference without digits", "<a>&#x</a>", XmlShape::damaged },
        { "a decimal reference without its ';'", "<a>&#1</a>", XmlShape::damaged },
        { "an entity of its own", "<a>&foo;</a>", XmlShape::damaged },
        { "a reference to a surrogate", "<a>&#xD800;</a>", XmlShape::damaged },
        { "a reference to zero", "<a>&#0;</a>", XmlShape::damaged },
        { "a reference past the last code point", "<a>&#1114112;</a>", XmlShape::damaged },
        { "never closed", "<a><b></b>", XmlShape::damaged },
        { "a document type", "<!DOCTYPE a><a/>", XmlShape::damaged },
        { "another declaration inside", "<a><!x></a>", XmlShape::damaged },
        { "an open comment", "<!-- never closed", XmlShape::damaged },
        { "an open character data section", "<a><![CDATA[never closed</a>", XmlShape::damaged },
        { "broken UTF-8 before the element", "\xc3<a/>", XmlShape::damaged },
    };

    for (const auto& c : cases)
        EXPECT_STREQ (nameOf (xmlShapeOf (c.text)), nameOf (c.expected)) << c.what << ": " << c.text;
}

TEST (XmlShape, NestingIsCountedUpToTheLimitWithoutRecursion)
{
    // A named object, so that it lasts to the end of the test and covers every case.
    const HangWatchdog watchdog ("judging deep nesting", 120);

    struct Case
    {
        int levels;
        XmlShape expected;
    };

    // The limit itself is still allowed and one more level is not. The last depth is far enough
    // out that a judge calling itself for each level could run out of stack.
    const Case cases[] = { { maximumXmlDepth, XmlShape::wellFormed }, { maximumXmlDepth + 1, XmlShape::damaged }, { 100000, XmlShape::damaged } };

    // Each depth is tried three ways. The last nests one level less and inserts an empty element
    // after the opening tags, each 3 characters long: for 3 levels the offset is 2 * 3 = 6, which
    // gives <a><a><b/></a></a>, with <b/> on level 3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.levels);
        EXPECT_STREQ (nameOf (xmlShapeOf (nested (c.levels))), nameOf (c.expected));
        EXPECT_STREQ (nameOf (xmlShapeOf (nested (c.levels, "<a b=\"1\">"))), nameOf (c.expected));
        // Empty elements count at their own depth too.
        EXPECT_STREQ (nameOf (xmlShapeOf (nested (c.levels - 1, "<a>", "</a>").insert (static_cast<size_t> (c.levels - 1) * 3, "<b/>"))), nameOf (c.expected));
    }

    // Unclosed nesting, as a truncated file has it, is damaged at any depth.
    EXPECT_STREQ (nameOf (xmlShapeOf (nested (10).substr (0, 35))), nameOf (XmlShape::damaged));
}

// The product's rule for values, and the framework's reader, which parses every value again when it
// saves, on each of them: it used to hang on the instruction, read past the text cut inside an
// entity and exhaust the stack on the deep nesting.
TEST (PlainValues, OnlyPlainOnesPassAndTheReaderTakesEveryValue)
{
    const HangWatchdog watchdog ("parsing values again", 60);

    struct Case
    {
        const char* what;
        std::string value;
        bool passes;
    };

    // A value passes when it holds no element or a well-formed one. The limit is two levels lower
    // than for a file, because a saved value sits inside PROPERTIES and VALUE: one of
    // maximumXmlDepth - 2 levels then just reaches the limit. Broken UTF-8 is refused even without
    // markup.
    const Case cases[] = {
        { "a number", "1300", true },
        { "nothing", "", true },
        { "a path with an ampersand", "/home/someone/R&D/tempo.state", true },
        { "text that starts as no markup does", "x<a><?pi?>text", true },
        { "the framework's audio set-up", R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default"/>)", true },
        { "nesting two levels under the limit", nested (maximumXmlDepth - 2), true },
        { "markup with a processing instruction inside", "<a><?pi?>text", false },
        { "markup with an entity of its own", "<a>&foo;</a>", false },
        { "nesting one level deeper", nested (maximumXmlDepth - 1), false },
        { "deep nesting", nested (20000), false },
        { "markup, then text the reader never reads cut inside an entity", "<a/>&", true },
        { "markup cut inside an entity", "<a>&", false },
        { "markup, then text cut inside a character reference", "<a/>&#x1", true },
        { "broken UTF-8", "\xff", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (isPlainValue (c.value), c.passes);

        // Runs for refused values too: that the call comes back at all is part of the test. The
        // length is passed on, so the text ends where the value does.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (c.value.data(), static_cast<int> (c.value.size())));

        // Values without an element, such as 1300, give no tree to measure.
        if (c.passes && xml != nullptr)
        {
            // Ties the two together: the depth the rule allowed must also hold for the tree the
            // reader builds.
            EXPECT_LE (depthOf (*xml), maximumXmlDepth - 2);
        }
    }
}
}
