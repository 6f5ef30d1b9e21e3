#include "editor/JuceCompat.h"
#include "support/EditorTestAccess.h"
#include "support/HangWatchdog.h"
#include "support/HostWindow.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Access = EditorTestAccess;

void writeSettings (const char* text)
{
    settingsFolder().createDirectory();
    settingsFile().replaceWithData (text, std::strlen (text));
}

void removeSettingsFolder()
{
    ::chmod (settingsFolder().getFullPathName().toRawUTF8(), 0755);
    settingsFolder().deleteRecursively();
    settingsFolder().deleteFile();
}

struct LifecycleFixture : ::testing::Test
{
    void SetUp() override
    {
        removeSettingsFolder();
        desktopComponents = juce::Desktop::getInstance().getNumComponents();
    }

    void TearDown() override
    {
        pumpMessages (20);
        // Nothing the editor opened may outlive it on the desktop.
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
        removeSettingsFolder();
    }

    int desktopComponents = 0;
};

// How one open-close cycle treats the About window.
enum class AboutUse
{
    never,
    leftOpen, // the editor's destructor deletes it
    closedByItsButton, // the window's close request, then its queued deletion runs
    closeStillQueued, // the editor goes while the queued deletion waits
    closedThenReopened, // shown again before the queued deletion runs
};

TEST_F (LifecycleFixture, OpensAndClosesManyTimesInOneProcess)
{
    const AboutUse uses[] = { AboutUse::never, AboutUse::leftOpen, AboutUse::closedByItsButton, AboutUse::closeStillQueued, AboutUse::closedThenReopened };
    OrbivexAudioProcessor processor;

    for (int cycle = 0; cycle < 30; ++cycle)
    {
        const auto use = uses[static_cast<std::size_t> (cycle) % std::size (uses)];
        SCOPED_TRACE ("cycle " + juce::String (cycle) + ", About use " + juce::String (static_cast<int> (use)));

        HostWindow host (processor);
        auto& editor = host.get();
        pumpMessages (cycle % 3 == 0 ? 80 : 5); // now and then long enough for timer ticks

        if (use != AboutUse::never)
        {
            editor.showAboutWindow();
            ASSERT_NE (Access::aboutWindow (editor), nullptr);
            EXPECT_TRUE (Access::aboutWindow (editor)->isVisible());
        }

        if (use == AboutUse::closedByItsButton || use == AboutUse::closeStillQueued || use == AboutUse::closedThenReopened)
        {
            // What the window's peer calls when the user closes it.
            Access::aboutWindow (editor)->userTriedToCloseWindow();
            EXPECT_FALSE (Access::aboutWindow (editor)->isVisible());
        }

        if (use == AboutUse::closedByItsButton)
        {
            EXPECT_TRUE (pumpUntil ([&] { return ! Access::hasAboutWindow (editor); }, 2000));
        }

        if (use == AboutUse::closedThenReopened)
        {
            editor.showAboutWindow();
            pumpMessages (20);
            ASSERT_TRUE (Access::hasAboutWindow (editor));
            EXPECT_TRUE (Access::aboutWindow (editor)->isVisible());
        }

        host.close();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        pumpMessages (5); // runs a queued close that no longer has an editor
    }

    // The processor is as good as new after all that.
    HostWindow last (processor);
    pumpMessages (20);
    EXPECT_TRUE (last.get().isShowing());
}

TEST_F (LifecycleFixture, ResizesThroughEveryHeightBandAndWidth)
{
    OrbivexAudioProcessor processor;
    HostWindow host (processor);
    auto& editor = host.get();
    pumpMessages (20);

    // Each side of the breakpoints at 700, 740 and 820, and the limits.
    const int heights[] = { 620, 650, 699, 700, 720, 739, 740, 780, 819, 820, 1000, 1250 };
    const int widths[] = { 1040, 1041, 1180, 1333, 1599, 1600 };

    for (const auto height : heights)
    {
        for (const auto width : widths)
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
            editor.setSize (width, height);

            const auto bounds = editor.getLocalBounds();
            const auto a = Access::areas (editor);

            for (const auto& area : { a.bannerArea, a.controlStripArea, a.brandPanelArea, a.projectBpmPanelArea, a.timeSourcePanelArea, a.manualBpmPanelArea, a.copyPanelArea, a.tablePanelArea, a.footerArea })
                EXPECT_TRUE (bounds.contains (area)) << area.toString();

            for (auto* child : editor.getChildren())
            {
                if (child->isVisible())
                {
                    EXPECT_TRUE (bounds.contains (child->getBounds())) << child->getName() << " " << child->getBounds().toString();
                }
            }

            EXPECT_EQ (processor.getEditorSize().width, width);
            EXPECT_EQ (processor.getEditorSize().height, height);
        }

        // Both views paint at every band.
        editor.toggleView();
        EXPECT_TRUE (editor.createComponentSnapshot (editor.getLocalBounds()).isValid());
        editor.toggleView();
        EXPECT_TRUE (editor.createComponentSnapshot (editor.getLocalBounds()).isValid());
        pumpMessages (1);
    }
}

TEST_F (LifecycleFixture, RestoringAStateWithOddSizesWhileOpen)
{
    OrbivexAudioProcessor processor;
    HostWindow host (processor);
    auto& editor = host.get();
    editor.showAboutWindow();
    pumpMessages (20);

    const char* sizes[][2] = { { "99999", "-5" }, { "abc", "1e30" }, { "0", "0" }, { "1040.9", "619.9" }, { "", "" }, { "nan", "inf" } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size[0]) + " x " + juce::String (size[1]));
        const auto xml = juce::String (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS editorWidth=")") + size[0]
                         + R"(" editorHeight=")" + size[1] + R"("><PARAM id="manualBpm" value="97.5"/><PARAM id="useHost" value="0"/></PARAMETERS>)";
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        // The open editor follows the parameters and keeps working.
        EXPECT_TRUE (pumpUntil ([&] { return Access::bpmValue (editor).getText() == "97.50" && exactlyEqual (Access::manualSlider (editor).getValue(), 97.5); }, 3000))
            << Access::bpmValue (editor).getText() << ", slider at " << Access::manualSlider (editor).getValue();
        editor.setSize (1200, 800);
        EXPECT_TRUE (editor.createComponentSnapshot (editor.getLocalBounds()).isValid());

        // The next editor opens within its limits, whatever the state said.
        OrbivexAudioProcessor other;
        other.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        HostWindow next (other);
        EXPECT_GE (next.get().getWidth(), 1040);
        EXPECT_LE (next.get().getWidth(), 1600);
        EXPECT_GE (next.get().getHeight(), 620);
        EXPECT_LE (next.get().getHeight(), displayMaximumHeight());
    }
}

// What becomes of a settings file the editor cannot use.
enum class Outcome
{
    rewritten, // read as far as it goes, then written with the new size
    setAside, // moved, unchanged, to a ".damaged" sibling; a new file holds the new size
    untouched, // nothing could be written where it is
};

// A settings file the editor cannot use, and what must still work with it.
struct BadSettings
{
    const char* what;
    std::function<void()> prepare;
    Outcome outcome;
};

juce::File damagedCopy() { return settingsFolder().getChildFile ("Orbivex.settings.damaged"); }

std::filesystem::file_type kindOf (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::symlink_status (file.getFullPathName().toStdString(), error).type();
}

// The bytes of a regular file, or only the size of a large one; nothing for anything else, which
// must not be opened.
std::string regularFileBytes (const juce::File& file)
{
    if (kindOf (file) != std::filesystem::file_type::regular)
        return {};

    if (constexpr juce::int64 largest = 1 << 24; file.getSize() > largest)
        return "a file of " + std::to_string (file.getSize()) + " bytes";

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.isEmpty() ? std::string() : std::string (static_cast<const char*> (data.getData()), data.getSize());
}

std::string nestedElements (int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += "<a>";

    for (int i = 0; i < levels; ++i)
        text += "</a>";

    return text;
}

TEST_F (LifecycleFixture, BadSettingsFilesGiveTheDefaultsAndTheEditorKeepsWorking)
{
    const auto defaultSize = juce::Point<int> (1180, juce::jmin (860, displayMaximumHeight()));

    const BadSettings cases[] = {
        { "garbage",
          [] {
              settingsFolder().createDirectory();
              juce::MemoryBlock junk;

              for (int i = 0; i < 4096; ++i)
                  junk.append (&i, 1);

              settingsFile().replaceWithData (junk.getData(), junk.getSize());
          },
          Outcome::setAside },
        { "huge, not XML",
          [] {
              settingsFolder().createDirectory();
              juce::FileOutputStream out (settingsFile());
              const juce::String line ("editorWidth=1300 editorHeight=900 and so on, but not what a settings file holds\n");

              for (int i = 0; i < 200000; ++i)
                  out << line;
          },
          Outcome::setAside },
        { "the folder is a file",
          [] { settingsFolder().replaceWithText ("in the way"); },
          Outcome::untouched },
        { "the file is a folder",
          [] { settingsFile().createDirectory(); },
          Outcome::untouched },
        // Each of these once hung the framework's XML reader or made it read past the end.
        { "a processing instruction inside",
          [] { writeSettings (R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><?pi?>text<VALUE name="editorWidth" val="1300"/></PROPERTIES>)"); },
          Outcome::setAside },
        { "an entity of its own",
          [] { writeSettings (R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES>&<VALUE name="editorWidth" val="1300"/>;</PROPERTIES>)"); },
          Outcome::setAside },
        { "cut inside an entity",
          [] { writeSettings (R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="editorWidth" val="1300"/>&#x3)"); },
          Outcome::setAside },
        // Once ignored and never written again, so the size was never remembered.
        { "broken UTF-8",
          [] { writeSettings ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><PROPERTIES><VALUE name=\"editorWidth\xc3\" val=\"1300\"/></PROPERTIES>"); },
          Outcome::setAside },
        // The framework parses every value again when it saves: this one hung the first resize.
        { "a value holding damaged markup",
          [] { writeSettings (R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="note" val="&lt;a&gt;&lt;?pi?&gt;text"/></PROPERTIES>)"); },
          Outcome::setAside },
        // Far deeper ones overflowed the stack of the framework's reader; within the size limit
        // this one only took seconds.
        { "deep nesting",
          [] { writeSettings ((R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES>)" + nestedElements (5000) + "</PROPERTIES>").c_str()); },
          Outcome::setAside },
        // Blocked for ever before the editor appeared; read without end; read whole.
        { "a pipe",
          [] {
              settingsFolder().createDirectory();
              ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
          },
          Outcome::setAside },
        { "a link to /dev/zero",
          [] {
              settingsFolder().createDirectory();
              ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (settingsFile(), false));
          },
          Outcome::setAside },
        { "5 GB",
          [] {
              settingsFolder().createDirectory();
              settingsFile().create();
              std::filesystem::resize_file (settingsFile().getFullPathName().toStdString(), 5'000'000'000ull);
          },
          Outcome::setAside },
        { "read-only folder",
          [] {
              settingsFolder().createDirectory();
              ::chmod (settingsFolder().getFullPathName().toRawUTF8(), 0555);
          },
          ::geteuid() == 0 ? Outcome::rewritten : Outcome::untouched }, // permissions do not stop root
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const HangWatchdog watchdog (c.what, 120);
        removeSettingsFolder();
        c.prepare();

        const auto kindBefore = kindOf (settingsFile());
        const auto before = regularFileBytes (settingsFile());

        {
            OrbivexAudioProcessor processor;
            HostWindow host (processor);
            auto& editor = host.get();
            EXPECT_EQ (juce::Point<int> (editor.getWidth(), editor.getHeight()), defaultSize);

            pumpMessages (20);
            editor.setSize (1300, 700);
            pumpMessages (700); // past the delayed write
            editor.setSize (1320, 720);
            EXPECT_EQ (processor.getEditorSize().width, 1320);
            EXPECT_TRUE (editor.createComponentSnapshot (editor.getLocalBounds()).isValid());
        } // closing writes once more

        if (c.outcome == Outcome::setAside)
        {
            EXPECT_EQ (kindOf (damagedCopy()), kindBefore);
            EXPECT_EQ (regularFileBytes (damagedCopy()), before);
        }
        else
        {
            EXPECT_FALSE (damagedCopy().exists());
        }

        // Where it could be written, the file now holds the last size; elsewhere nothing changed.
        if (c.outcome == Outcome::untouched)
        {
            EXPECT_EQ (regularFileBytes (settingsFile()), before);
        }
        else
        {
            ASSERT_NE (juce::parseXML (settingsFile()), nullptr);
            OrbivexAudioProcessor processor;
            HostWindow host (processor);
            EXPECT_EQ (juce::Point<int> (host.get().getWidth(), host.get().getHeight()), juce::Point<int> (1320, juce::jmin (720, displayMaximumHeight())));
        }
    }
}
} // namespace
