/*
 * Points HOME at a temporary folder, lays out an earlier settings file there and checks which file
 * EditorSettings::settingsFilePlace names and what it has moved. Asking for the place is what
 * performs the takeover, so the tests ask, inspect the folders, and then open the named file to
 * see which size comes back. SettingsPlace covers a move within one file system.
 * SettingsPlaceElsewhere mounts a second one over the config folder, so that a copy is needed, and
 * its last test runs SettingsMove directly with a write step of its own. The mount has to come
 * after the home folder is made and go before it is deleted.
 */
#include "editor/EditorSettings.h"
#include "plugin/OrbivexAudioProcessor.h"
#include "state/SettingsFileGuard.h"
#include "state/SettingsMove.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Where the editor keeps the user's size on Linux, and the file of an earlier version that kept it
// in ~/Zarnith, taken over once without losing it or anything around it.
namespace
{
namespace fs = std::filesystem;

fs::path pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

// Does not follow links, so a link that leads nowhere still counts as there. If the path cannot be
// examined, the answer is false.
bool isThere (const juce::File& file)
{
    std::error_code error;
    return fs::exists (fs::symlink_status (pathOf (file), error));
}

bool isLink (const juce::File& file)
{
    std::error_code error;
    return fs::is_symlink (fs::symlink_status (pathOf (file), error));
}

// The text stored in the link, not resolved, so a test can tell an untouched relative link from
// one rewritten to the same target. Empty if the path is no link.
fs::path linkText (const juce::File& file)
{
    std::error_code error;
    return fs::read_symlink (pathOf (file), error);
}

// What else a folder holds besides the settings file: what a copy left behind.
juce::StringArray strays (const juce::File& folder)
{
    juce::StringArray names;

    // Looks at this folder alone, not below it. Hidden files are included, so a leftover with a
    // leading dot is reported as well.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName() != "Orbivex.settings")
            names.add (entry.getFile().getFileName());

    return names;
}

// Has to agree with savedSize: 1300 and 900 here are what the tests expect to be restored.
constexpr const char* sizeText = R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="editorWidth" val="1300"/>
  <VALUE name="editorHeight" val="900"/>
</PROPERTIES>
)";

const juce::Point<int> savedSize { 1300, 900 };
// What restoredSize gives when the file holds no size, so seeing it means that no saved settings
// were read.
const juce::Point<int> defaultSize { 1180, 860 };

// Gives a test a home folder of its own. The environment belongs to the whole process, so it is
// changed in SetUp and put back in TearDown.
struct SettingsPlace : ::testing::Test
{
    void SetUp() override
    {
        home = juce::File::createTempFile ("orbivex-place");
        ASSERT_TRUE (home.createDirectory());
        // Read before HOME is overwritten below, as TearDown needs the old value.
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
    // Built on configHome(), so a derived fixture moves the expected place by overriding that one
    // function.
    juce::File place() const { return configHome().getChildFile ("Zarnith/Orbivex.settings"); }
    // Where the config folder is while XDG_CONFIG_HOME is not set. An override has to set the
    // variable to match.
    virtual juce::File configHome() const { return home.getChildFile (".config"); }

    static void write (const juce::File& file, const char* text)
    {
        // A stream does not create missing folders, so the parent comes first.
        file.getParentDirectory().createDirectory();
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the caller goes on.
        std::ofstream (pathOf (file), std::ios::binary) << text;
    }

    // The size an editor opened now restores, from the place it is given, as the editor opens it.
    static juce::Point<int> restoredFrom (const juce::File& used)
    {
        const auto file = settingsFileToOpen (used);

        // Gives (0, 0), which no test expects, so a file that may not be opened shows up as a
        // wrong size.
        if (! file.has_value())
            return {};

        const juce::PropertiesFile settings (*file, EditorSettings::makeSettingsOptions());
        return EditorSettings::restoredSize ({}, &settings);
    }

    juce::File home;
    juce::String previousHome;
};

TEST_F (SettingsPlace, IsUnderTheUsersConfigFolder)
{
    // With no file at either place, the new one is named.
    EXPECT_EQ (EditorSettings::settingsFilePlace (EditorSettings::makeSettingsOptions()), place());

    // Only an absolute folder counts.
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile ("elsewhere").getFullPathName().toRawUTF8(), 1);
    // The options are made anew after each change of the variable, because the folder is worked
    // out from the environment when they are made.
    EXPECT_EQ (EditorSettings::makeSettingsOptions().getDefaultFile(), home.getChildFile ("elsewhere/Zarnith/Orbivex.settings"));
    ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    // A relative value is passed over, and the place is under ~/.config again.
    EXPECT_EQ (EditorSettings::makeSettingsOptions().getDefaultFile(), place());
}

TEST_F (SettingsPlace, AnEarlierFileIsTakenOverOnce)
{
    struct Case
    {
        const char* what;
        std::function<void (SettingsPlace&)> make;
        // Runs after both starts, so it may state only what holds after the first and is still
        // true after the second.
        std::function<void (SettingsPlace&)> check;
        // Whether the earlier file stays in use; otherwise the new place is expected.
        bool usesEarlier;
        juce::Point<int> size;
    };

    // The rows follow one rule: the earlier file is taken over only if it can be read and no good
    // file is at the new place, and a folder goes only when nothing else is in it. Links are never
    // emptied or removed.
    const Case cases[] = {
        { "a plain file: moved with its size, its folder gone",
          [] (SettingsPlace& t) { write (t.earlier(), sizeText); },
          [] (SettingsPlace& t) {
              // The text is compared byte for byte with what was written, so a file saved anew in
              // another form would fail.
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_FALSE (t.earlierFolder().exists());
          },
          false,
          savedSize },
        { "beside a damaged copy: the copy and its folder stay",
          [] (SettingsPlace& t) {
              write (t.earlier(), sizeText);
              // A second file in the folder, so removing the settings file does not leave it
              // empty.
              write (t.earlierFolder().getChildFile ("Orbivex.settings.damaged"), "kept");
          },
          [] (SettingsPlace& t) {
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_FALSE (t.earlier().exists());
              EXPECT_EQ (t.earlierFolder().getChildFile ("Orbivex.settings.damaged").loadFileAsString(), "kept");
          },
          false,
          savedSize },
        { "a relative link: the new place leads to the same file, the link stays as it was",
          [] (SettingsPlace& t) {
              write (t.home.getChildFile ("dotfiles/orbivex.settings"), sizeText);
              t.earlierFolder().createDirectory();
              // From ~/Zarnith this leads to ~/dotfiles. The same text in ~/.config/Zarnith would
              // lead to ~/.config/dotfiles, so the new link cannot just repeat it.
              fs::create_symlink ("../dotfiles/orbivex.settings", pathOf (t.earlier()));
          },
          [] (SettingsPlace& t) {
              EXPECT_TRUE (isLink (t.place()));
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_EQ (linkText (t.earlier()), "../dotfiles/orbivex.settings");
              EXPECT_EQ (t.home.getChildFile ("dotfiles/orbivex.settings").loadFileAsString(), sizeText);
          },
          false,
          savedSize },
        { "~/Zarnith a link to a folder holding other files: the link, the folder and its files stay",
          [] (SettingsPlace& t) {
              write (t.home.getChildFile ("sync/Zarnith/Orbivex.settings"), sizeText);
              write (t.home.getChildFile ("sync/Zarnith/notes.txt"), "other");
              // The folder is the link here and the settings file in it a regular one, which may
              // belong to whatever else uses sync/Zarnith.
              fs::create_symlink (pathOf (t.home.getChildFile ("sync/Zarnith")), pathOf (t.earlierFolder()));
          },
          [] (SettingsPlace& t) {
              EXPECT_TRUE (isLink (t.earlierFolder()));
              EXPECT_EQ (t.earlierFolder().getChildFile ("notes.txt").loadFileAsString(), "other");
              EXPECT_EQ (t.home.getChildFile ("sync/Zarnith/Orbivex.settings").loadFileAsString(), sizeText);
              // The new place becomes a link as well, so the file in the linked folder is shared
              // and not moved out.
              EXPECT_TRUE (isLink (t.place()));
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
          },
          false,
          savedSize },
        { "a relative link inside a linked folder: led to from where it really lives",
          [] (SettingsPlace& t) {
              // From ~/Zarnith, "../dotfiles" would be ~/dotfiles, which does not exist.
              write (t.home.getChildFile ("store/dotfiles/orbivex.settings"), sizeText);
              t.home.getChildFile ("store/zarnith").createDirectory();
              // Counted from store/zarnith, where the link really is, this leads to
              // store/dotfiles.
              fs::create_symlink ("../dotfiles/orbivex.settings", pathOf (t.home.getChildFile ("store/zarnith/Orbivex.settings")));
              fs::create_symlink (pathOf (t.home.getChildFile ("store/zarnith")), pathOf (t.earlierFolder()));
          },
          [] (SettingsPlace& t) {
              EXPECT_TRUE (isLink (t.earlierFolder()));
              EXPECT_EQ (linkText (t.earlier()), "../dotfiles/orbivex.settings");
              EXPECT_EQ (t.earlier().loadFileAsString(), sizeText);
              EXPECT_TRUE (isLink (t.place()));
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
          },
          false,
          savedSize },
        { "a link that leads nowhere yet: left as it is, and read there",
          [] (SettingsPlace& t) {
              t.earlierFolder().createDirectory();
              fs::create_symlink ("/nonexistent/orbivex.settings", pathOf (t.earlier()));
          },
          [] (SettingsPlace& t) {
              EXPECT_EQ (linkText (t.earlier()), "/nonexistent/orbivex.settings");
              // isThere rather than exists(), so a link made here to the missing target would fail
              // the test too.
              EXPECT_FALSE (isThere (t.place()));
          },
          true,
          defaultSize },
        { "an empty file at the new place, left by a copy that failed: the earlier file wins",
          [] (SettingsPlace& t) {
              write (t.earlier(), sizeText);
              write (t.place(), "");
          },
          [] (SettingsPlace& t) {
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_FALSE (t.earlierFolder().exists());
              EXPECT_TRUE (strays (t.place().getParentDirectory()).isEmpty());
          },
          false,
          savedSize },
        { "the first half of the earlier file at the new place: the earlier file wins",
          [] (SettingsPlace& t) {
              write (t.earlier(), sizeText);
              // Cut in the middle, the XML is incomplete. It stands for a copy that was
              // interrupted, and must not win over the whole file.
              write (t.place(), std::string (sizeText).substr (0, std::strlen (sizeText) / 2).c_str());
          },
          [] (SettingsPlace& t) {
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_FALSE (t.earlierFolder().exists());
          },
          false,
          savedSize },
        { "both: the new one is kept, the earlier one left alone",
          [] (SettingsPlace& t) {
              // Not XML and without a size, so savedSize can only come from the new place. It also
              // shows that the earlier file is not judged or set aside.
              write (t.earlier(), "earlier");
              write (t.place(), sizeText);
          },
          [] (SettingsPlace& t) {
              EXPECT_EQ (t.place().loadFileAsString(), sizeText);
              EXPECT_EQ (t.earlier().loadFileAsString(), "earlier");
          },
          false,
          savedSize },
        { "none: nothing is made",
          [] (SettingsPlace&) {},
          [] (SettingsPlace& t) {
              EXPECT_FALSE (t.place().exists());
              EXPECT_FALSE (t.earlierFolder().exists());
          },
          false,
          defaultSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // HOME keeps naming the same path, so emptying the folder is enough to start the next case
        // afresh.
        home.deleteRecursively();
        home.createDirectory();
        c.make (*this);

        // A second start finds nothing left to take over.
        for (const auto* start : { "first start", "second start" })
        {
            SCOPED_TRACE (start);
            // Not a mere question: this call carries out the takeover.
            const auto used = EditorSettings::settingsFilePlace (EditorSettings::makeSettingsOptions());
            EXPECT_EQ (used, c.usesEarlier ? earlier() : place());
            c.check (*this);
            // Comes after the check because settingsFileToOpen can itself set a damaged file aside
            // and so change what the check looks at.
            EXPECT_EQ (restoredFrom (used), c.size);
        }
    }
}

// The new place on a small file system of its own, mounted for the test: the move is then a copy.
struct SettingsPlaceElsewhere : SettingsPlace
{
    void SetUp() override
    {
        // First, because the mount point lies inside home. GoogleTest calls TearDown after a skip
        // too, so HOME is put back in that case as well.
        SettingsPlace::SetUp();

        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a file system of its own needs root";

        other = home.getChildFile ("other");
        ASSERT_TRUE (other.createDirectory());

        // A rename cannot cross from one file system to another, which forces the copy. The small
        // size lets fill() use it up quickly.
        if (::mount ("orbivex-test", other.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0)
        {
            // Tells TearDown that there is nothing to unmount.
            other = juce::File();
            GTEST_SKIP() << "cannot mount a file system for the test: " << std::strerror (errno);
        }

        ::setenv ("XDG_CONFIG_HOME", configHome().getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        // Before the base class deletes home, since a folder with a file system mounted on it
        // cannot be removed. MNT_DETACH lets go even if a file there is still open.
        if (other != juce::File())
            ::umount2 (other.getFullPathName().toRawUTF8(), MNT_DETACH);

        SettingsPlace::TearDown();
    }

    juce::File configHome() const override { return home.getChildFile ("other/config"); }

    // Fills the file system, whatever the size of its blocks.
    juce::File fill() const
    {
        // Beside the config folder and not in it, so strays() does not list it.
        const auto filler = other.getChildFile ("filler");
        std::ofstream out (pathOf (filler), std::ios::binary);
        const std::string block (4096, 'x');

        // The flush hands each block to the system at once, so a full file system ends the loop at
        // that block. With 256k that is after at most 64 blocks of 4096 bytes.
        while (out.write (block.data(), static_cast<std::streamsize> (block.size())) && out.flush())
        {
        }

        return filler;
    }

    // The mount point, left empty or emptied again when the test is skipped.
    juce::File other;
};

TEST_F (SettingsPlaceElsewhere, APlainFileIsCopiedWholeThenRemoved)
{
    // An empty file too: its bytes are compared with what was read back as well.
    for (const auto* text : { sizeText, "" })
    {
        SCOPED_TRACE (text);
        write (earlier(), text);
        ::chmod (earlier().getFullPathName().toRawUTF8(), 0600);

        EXPECT_EQ (EditorSettings::settingsFilePlace (EditorSettings::makeSettingsOptions()), place());
        EXPECT_TRUE (place().existsAsFile());
        EXPECT_EQ (place().loadFileAsString(), text);
        EXPECT_FALSE (earlierFolder().exists());
        EXPECT_TRUE (strays (place().getParentDirectory()).isEmpty());

        struct stat info = {};
        ASSERT_EQ (::stat (place().getFullPathName().toRawUTF8(), &info), 0);
        // The mask drops the file type bits and leaves the permissions. A settings file readable
        // by its owner alone must not become readable by others through the copy.
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        // Left in place, the first text would be a good file at the new place, and the second
        // round would leave its earlier file alone.
        place().deleteFile();
    }
}

TEST_F (SettingsPlaceElsewhere, OnAFullFileSystemTheEarlierFileStaysInUse)
{
    write (earlier(), sizeText);
    // Made while there is room, so that a missing folder is not what stops the copy.
    place().getParentDirectory().createDirectory();
    const auto filler = fill();

    // The second start shows that the failed first one left nothing behind that would be taken for
    // the settings.
    for (const auto* start : { "first start", "second start" })
    {
        SCOPED_TRACE (start);
        const auto used = EditorSettings::settingsFilePlace (EditorSettings::makeSettingsOptions());
        EXPECT_EQ (used, earlier());
        EXPECT_FALSE (isThere (place()));
        EXPECT_TRUE (strays (place().getParentDirectory()).isEmpty());
        EXPECT_EQ (earlier().loadFileAsString(), sizeText);
        EXPECT_EQ (restoredFrom (used), savedSize);
    }

    // The editor goes on writing there, and the next start with room moves what it wrote.
    {
        juce::PropertiesFile settings (earlier(), EditorSettings::makeSettingsOptions());
        OrbivexAudioProcessor processor;
        EditorSettings::storeSize (processor, &settings, 1400, 950);
        // Written out now, because the next start moves what is in the file and knows nothing of
        // this object.
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    ASSERT_TRUE (filler.deleteFile());
    const auto used = EditorSettings::settingsFilePlace (EditorSettings::makeSettingsOptions());
    EXPECT_EQ (used, place());
    EXPECT_FALSE (earlier().exists());
    // 1400 by 950 rather than savedSize: the move takes the file as it was last saved.
    EXPECT_EQ (restoredFrom (used), juce::Point<int> (1400, 950));
}

TEST_F (SettingsPlaceElsewhere, ACopyCountsOnlyOnceComplete)
{
    // Differs from sizeText in the width, so 1500 or 1300 in the result tells which file was read.
    const juce::String otherText = juce::String (sizeText).replace ("1300", "1500");

    struct Case
    {
        const char* what;
        // Used by SettingsMove in place of its own writing: it gets the open file and the bytes,
        // and returns whether they were written in full.
        std::function<bool (SettingsPlaceElsewhere&, int, const juce::MemoryBlock&)> write;
        bool usesEarlier;
        juce::Point<int> size;
    };

    const Case cases[] = {
        { "a write that fails halfway, as on a disk that fills: nothing at the new place",
          [] (SettingsPlaceElsewhere&, int fd, const juce::MemoryBlock& bytes) {
              // Half the bytes do reach the disk, so the move has something to clean up when false
              // is returned.
              juce::ignoreUnused (::write (fd, bytes.getData(), bytes.getSize() / 2));
              return false;
          },
          true,
          savedSize },
        { "another program puts its file there meanwhile: its file is kept",
          [&] (SettingsPlaceElsewhere& t, int fd, const juce::MemoryBlock& bytes) {
              // Half written, and still nothing at the new place for the other program to read.
              EXPECT_EQ (::write (fd, bytes.getData(), bytes.getSize() / 2), static_cast<ssize_t> (bytes.getSize() / 2));
              EXPECT_FALSE (isThere (t.place()));
              // The fixture's helper, unlike ::write above, which is the system call on the open
              // file. It puts a complete file at the new place before the copy is finished.
              write (t.place(), otherText.toRawUTF8());
              // Writes the rest: of 5 bytes, 2 went before and 5 - 2 = 3 follow, so an odd count
              // loses nothing. The copy itself succeeds, and only the file already at the new
              // place stands in its way.
              return SettingsMove::writeCompletely (fd, juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + bytes.getSize() / 2, bytes.getSize() - bytes.getSize() / 2));
          },
          false,
          { 1500, 900 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Takes away the file the other program left in the case before.
        place().getParentDirectory().deleteRecursively();
        write (earlier(), sizeText);
        place().getParentDirectory().createDirectory();

        // Built directly and not through settingsFilePlace, since this is where the write step can
        // be passed in. run() returns the file to use from now on.
        const auto used = SettingsMove (earlier(), place(), [&] (int fd, const juce::MemoryBlock& bytes) { return c.write (*this, fd, bytes); }).run();
        EXPECT_EQ (used, c.usesEarlier ? earlier() : place());
        EXPECT_EQ (restoredFrom (used), c.size);
        // Holds for both cases: the earlier file is kept unless its own copy has reached the new
        // place.
        EXPECT_EQ (earlier().loadFileAsString(), sizeText);
        EXPECT_TRUE (strays (place().getParentDirectory()).isEmpty());
    }
}
}
