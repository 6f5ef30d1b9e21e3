/*
 * Checks which size the editor opens with and when a changed size is stored. Two stores are
 * involved: the user's settings file, which writeSettings and readSettings handle as plain XML,
 * and the project state, which restoreProjectSize hands to the processor. On opening, the
 * project's size wins over the file's and the file's over the 1180 x 860 default, held to 1040 to
 * 1600 by 620 to 1250 and to the display's height. The later tests follow the way back, from a
 * resize of a shown editor into the project at once and into the file after a delay or on closing.
 */
#include "support/EditorTestAccess.h"
#include "support/HostWindow.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{

// The texts go into the attributes unescaped, so a case can store words or overlong numbers as
// they are; a quote or an ampersand would break the XML.
void writeSettings (const juce::String& width, const juce::String& height)
{
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"editorWidth\" val=\"" + width + "\"/>\n  <VALUE name=\"editorHeight\" val=\"" + height + "\"/>\n</PROPERTIES>\n");
}

// Gives nullopt when the file is missing or does not parse. An absent entry leaves its coordinate
// at 0, so a half-written size shows up as a wrong value in the comparison.
std::optional<juce::Point<int>> readSettings()
{
    const auto xml = juce::parseXML (settingsFile());

    if (xml == nullptr)
        return std::nullopt;

    juce::Point<int> size;

    for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") == "editorWidth")
            size.x = value->getIntAttribute ("val");
        else if (value->getStringAttribute ("name") == "editorHeight")
            size.y = value->getIntAttribute ("val");
    }

    return size;
}

// As a host restores a project whose state holds these texts for the size.
void restoreProjectSize (OrbivexAudioProcessor& processor, const juce::String& width, const juce::String& height)
{
    const auto xml = juce::parseXML (R"(<PARAMETERS editorWidth=")" + width + R"(" editorHeight=")" + height + R"("><PARAM id="manualBpm" value="120"/></PARAMETERS>)");
    // A failed ASSERT leaves only this helper; the calling test goes on with a processor that was
    // never restored.
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

struct SizeFixture : ::testing::Test
{
    // The whole directory is deleted, not just the file, so settingsFile() has to lie in one that
    // the tests have to themselves.
    void SetUp() override { settingsFile().getParentDirectory().deleteRecursively(); }
    void TearDown() override { settingsFile().getParentDirectory().deleteRecursively(); }

    static juce::Point<int> openedSize (OrbivexAudioProcessor& processor)
    {
        OrbivexAudioProcessorEditor editor (processor);
        const juce::Point<int> size { editor.getWidth(), editor.getHeight() };
        // The editor is built directly rather than by a host, so the call a host owes the
        // processor before destroying an editor is made here.
        processor.editorBeingDeleted (&editor);
        return size;
    }
};

TEST_F (SizeFixture, RestoresProjectThenFileThenDefaultsWithinTheLimits)
{
    const auto maxHeight = displayMaximumHeight();

    struct Case
    {
        const char* what;
        std::optional<std::pair<juce::String, juce::String>> file;
        // Only this pointer is tested before the restore, so both texts are given or neither is.
        const char* projectWidth; // the texts of the project's saved state; none without
        const char* projectHeight;
        juce::Point<int> expected;
    };

    // Words read as 0 and "-50" is below any limit, so both end at 1040 x 620. Read as an integer,
    // "1e30" stops at the e and gives 1, hence 620, while "1250.7" loses its fraction. The last
    // row expects maxHeight without the cap at 1250, which holds only while the display's limit is
    // no higher than that.
    const Case cases[] = {
        { "first use", std::nullopt, nullptr, nullptr, { 1180, juce::jmin (860, maxHeight) } },
        { "the user's last size", std::make_pair ("1222", "777"), nullptr, nullptr, { 1222, juce::jmin (777, maxHeight) } },
        { "project over file", std::make_pair ("1100", "700"), "1300", "900", { 1300, juce::jmin (900, maxHeight) } },
        { "too large", std::make_pair ("2000", "2000"), nullptr, nullptr, { 1600, juce::jmin (1250, maxHeight) } },
        { "too small", std::make_pair ("500", "300"), nullptr, nullptr, { 1040, 620 } },
        { "not numbers", std::make_pair ("wide", "tall"), nullptr, nullptr, { 1040, 620 } },
        { "negative", std::make_pair ("-50", "-9999"), nullptr, nullptr, { 1040, 620 } },
        { "huge width, exponent height", std::make_pair ("99999999999999", "1e30"), nullptr, nullptr, { 1600, 620 } },
        { "project sizes as integers", std::nullopt, "1310", "905", { 1310, juce::jmin (905, maxHeight) } },
        { "project sizes as decimals", std::nullopt, "1250.7", "700.2", { 1250, juce::jmin (700, maxHeight) } },
        { "project size too large", std::nullopt, "5000", "5000", { 1600, maxHeight } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // SetUp runs once for the whole table; without this, a case with no file would open with
        // the size the case before it wrote.
        settingsFile().getParentDirectory().deleteRecursively();

        if (c.file)
            writeSettings (c.file->first, c.file->second);

        OrbivexAudioProcessor processor;

        if (c.projectWidth != nullptr)
            restoreProjectSize (processor, c.projectWidth, c.projectHeight);

        EXPECT_EQ (openedSize (processor), c.expected);
    }
}

TEST_F (SizeFixture, AnUnreadableSettingsFileGivesTheDefaults)
{
    // Empty, without markup, or cut off inside an element: nothing can be read, so the defaults
    // apply, unlike a well-formed file holding words, which ends at the minimum.
    for (const auto* content : { "", "not xml at all", "<PROPERTIES><VALUE name=\"editorWidth\"", "\x01\x02\xff\xfe" })
    {
        SCOPED_TRACE (content);
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText (content);

        OrbivexAudioProcessor processor;
        EXPECT_EQ (openedSize (processor), juce::Point<int> (1180, juce::jmin (860, displayMaximumHeight())));
    }
}

TEST_F (SizeFixture, TheDisplayLimitsTheRestoredHeight)
{
    // Set by the ctest entries that run this suite on small screens.
    const auto* expected = std::getenv ("ORBIVEX_EXPECTED_FIRST_HEIGHT");

    if (expected == nullptr)
        GTEST_SKIP() << "runs only on the small-screen ctest entries";

    OrbivexAudioProcessor processor;
    // One number serves both checks, so it has to be the display's limit and at most 860. With
    // 700, the default 860 and the stored 1250 both come down to 700; with 1000, the first would
    // open at 860 and the second at 1000.
    EXPECT_EQ (openedSize (processor), juce::Point<int> (1180, juce::String (expected).getIntValue()));

    writeSettings ("1180", "1250");
    EXPECT_EQ (openedSize (processor).y, juce::String (expected).getIntValue());
}

TEST_F (SizeFixture, NothingIsSavedWhileTheEditorIsBuiltOrHidden)
{
    OrbivexAudioProcessor processor;

    {
        // The inner scope destroys the editor before the checks, so a write made on closing would
        // be noticed too.
        OrbivexAudioProcessorEditor editor (processor);
        editor.setSize (1300, 900); // not on screen: nothing to remember
        processor.editorBeingDeleted (&editor);
    }

    EXPECT_FALSE (processor.getEditorSize().width.has_value());
    EXPECT_FALSE (processor.getEditorSize().height.has_value());
    EXPECT_FALSE (settingsFile().existsAsFile());
}

TEST_F (SizeFixture, AShownEditorWritesTheFileOnceAfterABurstOfResizes)
{
    OrbivexAudioProcessor processor;
    HostWindow host (processor);
    auto& editor = host.get();
    pumpMessages (50);

    // The last step has i = 11, which gives 1100 + 110 = 1210 by 700 + 55 = 755.
    for (int i = 0; i < 12; ++i)
        editor.setSize (1100 + i * 10, 700 + i * 5);

    // The last size is in the project at once; the file waits for the burst to end.
    EXPECT_EQ (processor.getEditorSize().width, 1210);
    EXPECT_EQ (processor.getEditorSize().height, 755);
    EXPECT_FALSE (settingsFile().existsAsFile());

    ASSERT_TRUE (pumpUntil ([] { return settingsFile().existsAsFile(); }, 3000));
    const auto firstWrite = settingsFile().getLastModificationTime();
    EXPECT_EQ (readSettings(), std::make_optional (juce::Point<int> (1210, 755)));

    // Leaves time for a second write; an unchanged modification time shows that the twelve resizes
    // shared one.
    pumpMessages (800);
    EXPECT_EQ (settingsFile().getLastModificationTime(), firstWrite);

    // Saving clamps the height to the window's own limits, whatever the display.
    editor.setSize (1600, 1250);
    // No messages are pumped between the resize and this call, so the delayed write has had no
    // chance to run and the file's new size comes from closing.
    host.close();

    // Closing writes the pending change at once.
    EXPECT_EQ (readSettings(), std::make_optional (juce::Point<int> (1600, 1250)));
}

TEST_F (SizeFixture, TheSizeTravelsInTheSavedPluginState)
{
    juce::MemoryBlock saved;

    {
        // This host has to be gone before the file is written below, or its own saving on closing
        // could replace 1111 x 666 with the project's size and the test would no longer tell the
        // two apart.
        OrbivexAudioProcessor processor;
        HostWindow host (processor);
        pumpMessages (20);
        host.get().setSize (1300, 900);
        processor.getStateInformation (saved);
    }

    // Another size in the user's file must not win over the project's.
    writeSettings ("1111", "666");

    OrbivexAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (openedSize (restored), juce::Point<int> (1300, juce::jmin (900, displayMaximumHeight())));
}
}
