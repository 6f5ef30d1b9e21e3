/*
 * Checks where the editor's settings file belongs and how an older file in ~/Zarnith gets there.
 * The fixture points HOME at a temporary folder and clears XDG_CONFIG_HOME, so both places resolve
 * inside that folder. These variables belong to the whole process, so TearDown puts HOME back.
 * Each takeover case lays out files, asks settingsFilePlace twice and checks the disk after each
 * call.
 */
#include "editor/EditorSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

// Where the editor keeps the user's size on Linux, and the file of an earlier version that kept it
// in ~/Zarnith, taken over once.
namespace
{
namespace fs = std::filesystem;

struct SettingsPlace : ::testing::Test
{
    void SetUp() override
    {
        home = juce::File::createTempFile ("orbivex-place");
        ASSERT_TRUE (home.createDirectory());
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        home.deleteRecursively();
    }

    juce::File earlierFolder() const { return home.getChildFile ("Zarnith"); }
    juce::File earlier() const { return earlierFolder().getChildFile ("Orbivex.settings"); }
    juce::File place() const { return home.getChildFile (".config/Zarnith/Orbivex.settings"); }
    static fs::path pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

    juce::File home;
    juce::String previousHome;
};

// Compared as a whole with the file read back, so the final line break counts too.
constexpr const char* sizeText = R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="editorWidth" val="1300"/>
  <VALUE name="editorHeight" val="900"/>
</PROPERTIES>
)";

TEST_F (SettingsPlace, IsUnderTheUsersConfigFolder)
{
    EXPECT_EQ (EditorSettings::settingsFilePlace (EditorSettings::makeSettingsOptions()), place());

    // Only an absolute folder counts.
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile ("elsewhere").getFullPathName().toRawUTF8(), 1);
    // The options are made anew for each check so that the changed variable is seen.
    EXPECT_EQ (EditorSettings::makeSettingsOptions().getDefaultFile(), home.getChildFile ("elsewhere/Zarnith/Orbivex.settings"));
    ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (EditorSettings::makeSettingsOptions().getDefaultFile(), place());
}

TEST_F (SettingsPlace, AnEarlierFileIsTakenOverOnce)
{
    struct Case
    {
        const char* what;
        std::function<void (SettingsPlace&)> make;
        std::function<void (SettingsPlace&)> check;
    };

    const Case cases[] = {
        { "a plain file: moved with its size, its folder gone",
          [] (SettingsPlace& t) {
              t.earlierFolder().createDirectory();
              // The line ending is given because JUCE's default adds a carriage return, and the
              // file would then no longer equal sizeText.
              t.earlier().replaceWithText (sizeText, false, false, "\n");
          },
          [] (SettingsPlace& t) {
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_FALSE (t.earlierFolder().exists());
          } },
        { "beside a damaged copy: the copy and its folder stay",
          [] (SettingsPlace& t) {
              t.earlierFolder().createDirectory();
              t.earlier().replaceWithText (sizeText, false, false, "\n");
              // With this file in it the old folder is not empty, so only the settings file may
              // leave.
              t.earlierFolder().getChildFile ("Orbivex.settings.damaged").replaceWithText ("kept");
          },
          [] (SettingsPlace& t) {
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_FALSE (t.earlier().exists());
              EXPECT_EQ (t.earlierFolder().getChildFile ("Orbivex.settings.damaged").loadFileAsString(), "kept");
          } },
        { "a relative link: still a link to the same file",
          [] (SettingsPlace& t) {
              t.earlierFolder().createDirectory();
              t.home.getChildFile ("dotfiles/orbivex.settings").create();
              t.home.getChildFile ("dotfiles/orbivex.settings").replaceWithText (sizeText, false, false, "\n");
              // From ~/Zarnith this leads to ~/dotfiles/orbivex.settings. The same text in
              // ~/.config/Zarnith would lead to ~/.config/dotfiles, where there is nothing, so the
              // link cannot be moved unchanged. Reading sizeText through the new link proves that
              // it still reaches the file.
              fs::create_symlink ("../dotfiles/orbivex.settings", pathOf (t.earlier()));
          },
          [] (SettingsPlace& t) {
              EXPECT_TRUE (fs::is_symlink (fs::symlink_status (pathOf (t.place()))));
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              // Asks about the link itself, so even a dangling one left behind would fail.
              EXPECT_FALSE (fs::exists (fs::symlink_status (pathOf (t.earlier()))));
          } },
        { "both: the new one is kept, the earlier one left alone",
          [] (SettingsPlace& t) {
              t.earlierFolder().createDirectory();
              t.earlier().replaceWithText ("earlier");
              // Makes the missing parent folders as well, which replaceWithText relies on.
              t.place().create();
              t.place().replaceWithText (sizeText, false, false, "\n");
          },
          [] (SettingsPlace& t) {
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_EQ (t.earlier().loadFileAsString(), "earlier");
          } },
        { "none: nothing is made",
          [] (SettingsPlace&) {},
          [] (SettingsPlace& t) {
              EXPECT_FALSE (t.place().exists());
              EXPECT_FALSE (t.earlierFolder().exists());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The folder comes back under the same path, so HOME still points to it.
        home.deleteRecursively();
        home.createDirectory();
        c.make (*this);

        const auto options = EditorSettings::makeSettingsOptions();
        // The answer is the same in all cases, even when there is no file at all; only what lies
        // on the disk differs.
        EXPECT_EQ (EditorSettings::settingsFilePlace (options), place());
        c.check (*this);

        // A second start finds nothing left to take over.
        EXPECT_EQ (EditorSettings::settingsFilePlace (options), place());
        // The same check has to hold again, so a second call must neither undo the move nor, where
        // both files exist, touch either of them.
        c.check (*this);
    }
}
}
