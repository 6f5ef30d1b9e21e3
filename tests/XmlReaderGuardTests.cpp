#include "plugin/XmlReaderGuard.h"
#include "support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using orbivex::XmlShape;
using orbivex::test::HangWatchdog;

constexpr const char* declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

std::string nested (int levels, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += open;

    for (int i = 0; i < levels; ++i)
        text += close;

    return text;
}

const char* nameOf (XmlShape shape)
{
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
        EXPECT_STREQ (nameOf (orbivex::xmlShapeOf (c.text)), nameOf (c.expected)) << c.what << ": " << c.text;
}

TEST (XmlShape, NestingIsCountedUpToTheLimitWithoutRecursion)
{
    const HangWatchdog watchdog ("judging deep nesting", 120);

    struct Case
    {
        int levels;
        XmlShape expected;
    };

    const Case cases[] = { { orbivex::maximumXmlDepth, XmlShape::wellFormed }, { orbivex::maximumXmlDepth + 1, XmlShape::damaged }, { 100000, XmlShape::damaged } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.levels);
        EXPECT_STREQ (nameOf (orbivex::xmlShapeOf (nested (c.levels))), nameOf (c.expected));
        EXPECT_STREQ (nameOf (orbivex::xmlShapeOf (nested (c.levels, "<a b=\"1\">"))), nameOf (c.expected));
        // Empty elements count at their own depth too.
        EXPECT_STREQ (nameOf (orbivex::xmlShapeOf (nested (c.levels - 1, "<a>", "</a>").insert (static_cast<size_t> (c.levels - 1) * 3, "<b/>"))), nameOf (c.expected));
    }

    // Unclosed nesting, as a truncated file has it, is damaged at any depth.
    EXPECT_STREQ (nameOf (orbivex::xmlShapeOf (nested (10).substr (0, 35))), nameOf (XmlShape::damaged));
}

TEST (ReparsedValues, OnlyThoseTheReaderTakesSafelyPass)
{
    const HangWatchdog watchdog ("parsing values again", 60);

    struct Case
    {
        const char* what;
        std::string value;
        bool passes;
    };

    const Case cases[] = {
        { "a number", "1300", true },
        { "nothing", "", true },
        { "a path with an ampersand", "/home/someone/R&D/tempo.state", true },
        { "text that starts as no markup does", "x<a><?pi?>text", true },
        { "the framework's audio set-up", R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default"/>)", true },
        { "nesting two levels under the limit", nested (orbivex::maximumXmlDepth - 2), true },
        { "markup with a processing instruction inside", "<a><?pi?>text", false },
        { "markup with an entity of its own", "<a>&foo;</a>", false },
        { "nesting one level deeper", nested (orbivex::maximumXmlDepth - 1), false },
        { "deep nesting", nested (20000), false },
        { "markup cut inside an entity after it", "<a/>&", false },
        { "broken UTF-8", "\xff", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (orbivex::frameworkCanParseValue (c.value), c.passes);

        // What passes, the framework's property file really parses when it saves.
        if (c.passes)
            juce::parseXML (juce::String::fromUTF8 (c.value.data(), static_cast<int> (c.value.size())));
    }
}

// A settings file of each kind the framework could meet, in a folder of its own.
struct SettingsFiles : ::testing::Test
{
    void SetUp() override
    {
        // A random name: ctest -j runs these cases side by side, each in its own process.
        folder = juce::File::createTempFile ("orbivex-guard");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file() const { return folder.getChildFile ("Orbivex.settings"); }
    std::filesystem::path path() const { return file().getFullPathName().toStdString(); }
    juce::File aside() const { return folder.getChildFile ("Orbivex.settings.damaged"); }

    void write (const std::string& bytes) const
    {
        std::ofstream out (path(), std::ios::binary);
        out << bytes;
    }

    juce::File folder;
};

std::string propertiesWith (const std::string& values)
{
    return std::string (declaration) + "\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

std::string valueElement (const std::string& name, const std::string& escapedValue)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + escapedValue + "\"/>\n";
}

TEST_F (SettingsFiles, EveryKindIsJudgedBeforeTheFrameworkOpensIt)
{
    // A pipe blocks whoever opens it for reading, so a failure here is a hang the watchdog reports.
    const HangWatchdog watchdog ("judging settings files", 120);
    const auto good = propertiesWith (valueElement ("editorWidth", "1300") + valueElement ("editorHeight", "900"));

    struct Case
    {
        const char* what;
        std::function<void (const SettingsFiles&)> make;
        bool readable;
    };

    const Case cases[] = {
        { "missing", [] (const SettingsFiles&) {}, true },
        { "a folder", [] (const SettingsFiles& f) { std::filesystem::create_directory (f.path()); }, true },
        { "blank", [] (const SettingsFiles& f) { f.write (" \n"); }, true },
        { "as the framework writes it", [&] (const SettingsFiles& f) { f.write (good); }, true },
        { "with a byte order mark", [&] (const SettingsFiles& f) { f.write ("\xef\xbb\xbf" + good); }, true },
        { "a link to a good file", [&] (const SettingsFiles& f) {
             f.write (good);
             std::filesystem::rename (f.path(), f.path().string() + ".real");
             std::filesystem::create_symlink (f.path().string() + ".real", f.path());
         },
          true },
        { "a value holding an element", [] (const SettingsFiles& f) { f.write (propertiesWith ("  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"ALSA\"/>\n  </VALUE>\n")); }, true },
        { "a value holding escaped good markup", [] (const SettingsFiles& f) { f.write (propertiesWith (valueElement ("audioSetup", "&lt;DEVICESETUP deviceType=&quot;ALSA&quot;/&gt;"))); }, true },
        { "at the size limit", [&] (const SettingsFiles& f) { f.write (good + "<!--" + std::string (orbivex::maximumXmlBytes - good.size() - 7, 'x') + "-->"); }, true },
        { "a pipe", [] (const SettingsFiles& f) { ASSERT_EQ (::mkfifo (f.path().c_str(), 0600), 0); }, false },
        { "a link to /dev/zero", [] (const SettingsFiles& f) { std::filesystem::create_symlink ("/dev/zero", f.path()); }, false },
        { "5 GB, sparse", [] (const SettingsFiles& f) {
             f.write ("");
             std::filesystem::resize_file (f.path(), 5'000'000'000ull);
         },
          false },
        { "one byte past the size limit", [&] (const SettingsFiles& f) { f.write (good + "<!--" + std::string (orbivex::maximumXmlBytes - good.size() - 6, 'x') + "-->"); }, false },
        { "one byte that is not UTF-8", [&] (const SettingsFiles& f) { f.write (propertiesWith (valueElement ("note", "caf\xe9"))); }, false },
        { "an encoded surrogate", [&] (const SettingsFiles& f) { f.write (propertiesWith (valueElement ("note", "\xed\xbb\xbf"))); }, false },
        { "a zero byte", [&] (const SettingsFiles& f) { f.write (good + std::string (1, '\0')); }, false },
        { "UTF-16", [] (const SettingsFiles& f) { f.write (std::string ("\xff\xfe<\0P\0", 6)); }, false },
        { "not XML", [] (const SettingsFiles& f) { f.write ("editorWidth=1300\n"); }, false },
        { "cut short", [&] (const SettingsFiles& f) { f.write (good.substr (0, good.size() / 2)); }, false },
        { "deep nesting", [] (const SettingsFiles& f) { f.write (std::string (declaration) + "<PROPERTIES>" + nested (5000) + "</PROPERTIES>"); }, false },
        { "a value holding damaged markup", [] (const SettingsFiles& f) { f.write (propertiesWith (valueElement ("note", "&lt;a&gt;&lt;?pi?&gt;text"))); }, false },
        { "a value holding deep nesting", [] (const SettingsFiles& f) { f.write (propertiesWith (valueElement ("note", nested (2000, "&lt;a&gt;", "&lt;/a&gt;")))); }, false },
        { "a last state file holding damaged markup", [] (const SettingsFiles& f) { f.write (propertiesWith (valueElement ("lastStateFile", "&lt;a&gt;&lt;?pi?&gt;text"))); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        folder.createDirectory();
        c.make (*this);

        std::error_code error;
        const auto kindBefore = std::filesystem::symlink_status (path(), error).type();

        EXPECT_EQ (orbivex::frameworkCanReadSettings (file()), c.readable);
        EXPECT_TRUE (orbivex::setAsideIfFrameworkCannotRead (file()));

        // A refused file is renamed, not copied: the same kind of thing, now beside its place.
        if (c.readable)
        {
            EXPECT_FALSE (aside().exists());
        }
        else
        {
            EXPECT_FALSE (std::filesystem::exists (std::filesystem::symlink_status (path(), error)));
            EXPECT_EQ (std::filesystem::symlink_status (aside().getFullPathName().toStdString(), error).type(), kindBefore);
        }
    }
}

TEST_F (SettingsFiles, ARefusedFileThatCannotBeMovedIsReported)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";

    write ("not XML");
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    EXPECT_FALSE (orbivex::setAsideIfFrameworkCannotRead (file()));
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (file().existsAsFile());
}

TEST_F (SettingsFiles, AnEarlierDamagedFileIsKept)
{
    write ("first");
    ASSERT_TRUE (orbivex::setAsideIfFrameworkCannotRead (file()));
    write ("second");
    ASSERT_TRUE (orbivex::setAsideIfFrameworkCannotRead (file()));

    EXPECT_EQ (aside().loadFileAsString(), "first");
    EXPECT_EQ (folder.getChildFile ("Orbivex.settings(2).damaged").loadFileAsString(), "second");
}
}
