/*
 * Puts one kind of file after another at a settings path in a temporary folder and checks how the
 * guard treats it before juce::PropertiesFile would read it. The fixture supplies the paths and
 * makes and deletes the folder around a test. Three functions are exercised:
 * isUndamagedSettingsFile judges, setAsideIfDamaged renames what is refused, and
 * settingsFileToOpen also follows links to the file that may be opened. Many checks look at the
 * path without following links, because what stands there matters as much as what it leads to.
 */
#include "state/SettingsFileGuard.h"
#include "state/XmlReaderGuard.h"
#include "support/HangWatchdog.h"
#include "support/XmlTexts.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// The guard on settings files of every kind a POSIX system has: pipes, links to devices, folders
// without write permission.
namespace
{

// A settings file of each kind the framework could meet, in a folder of its own.
struct SettingsFiles : ::testing::Test
{
    void SetUp() override
    {
        // A random name: ctest -j runs these cases side by side, each in its own process.
        folder = juce::File::createTempFile ("orbivex-guard");
        // createTempFile only picks a name, so the folder has to be made here; if that fails, the
        // assertion keeps the test body from running.
        ASSERT_TRUE (folder.createDirectory());
    }

    // Links are deleted as links, so the /dev/zero cases leave the device alone.
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file() const { return folder.getChildFile ("Orbivex.settings"); }
    std::filesystem::path path() const { return file().getFullPathName().toStdString(); }
    // The name the first refused file gets. A later one gets a number, as
    // AnEarlierDamagedFileIsKept shows.
    juce::File aside() const { return folder.getChildFile ("Orbivex.settings.damaged"); }

    // Replaces the whole content. The string carries its length, so zero bytes are written too,
    // and the stream is closed on return, before the guard looks.
    void write (const std::string& bytes) const
    {
        std::ofstream out (path(), std::ios::binary);
        out << bytes;
    }

    juce::File folder;
};

// Inserts the values as they are, so a caller can pass nested elements and must do its own
// escaping.
std::string propertiesWith (const std::string& values)
{
    return std::string (declaration) + "\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

// The value must arrive escaped: escaped angle brackets are read back as real ones. That allows a
// file whose own XML is well formed while a value in it holds damaged markup, which is refused
// too.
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
        // Returns void so that a row can use ASSERT_EQ, which leaves the lambda and not the loop.
        std::function<void (const SettingsFiles&)> make;
        // The expected verdict, which also decides whether the file must stay or turn up beside
        // its place. A missing file, a folder and a blank file count as readable.
        bool readable;
    };

    // In the size rows the comment marks take 4 + 3 = 7 bytes, so a filler of maximumXmlBytes -
    // good.size() - 7 makes the file exactly maximumXmlBytes long, and - 6 makes it one byte
    // longer. The UTF-16 row states its length of 6, because the literal would otherwise end at
    // its first zero byte.
    const Case cases[] = {
        { "missing", [] (const SettingsFiles&) {}, true },
        { "a folder", [] (const SettingsFiles& f) { std::filesystem::create_directory (f.path()); }, true },
        { "blank", [] (const SettingsFiles& f) { f.write (" \n"); }, true },
        { "as the framework writes it", [&] (const SettingsFiles& f) { f.write (good); }, true },
        { "with a byte order mark", [&] (const SettingsFiles& f) { f.write ("\xef\xbb\xbf" + good); }, true },
        { "a link to a good file", [&] (const SettingsFiles& f) {
             f.write (good);
             // The link needs the name the guard is given, so the real file gives it up first.
             std::filesystem::rename (f.path(), f.path().string() + ".real");
             std::filesystem::create_symlink (f.path().string() + ".real", f.path());
         },
          true },
        { "a value holding an element", [] (const SettingsFiles& f) { f.write (propertiesWith ("  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"ALSA\"/>\n  </VALUE>\n")); }, true },
        { "a value holding text, then an element holding another", [] (const SettingsFiles& f) { f.write (propertiesWith ("  <VALUE name=\"audioSetup\">\n    <DEVICESETUP> text\n<a><b/></a> more </DEVICESETUP>\n  </VALUE>\n")); }, true },
        { "a value holding escaped good markup", [] (const SettingsFiles& f) { f.write (propertiesWith (valueElement ("audioSetup", "&lt;DEVICESETUP deviceType=&quot;ALSA&quot;/&gt;"))); }, true },
        { "at the size limit", [&] (const SettingsFiles& f) { f.write (good + "<!--" + std::string (maximumXmlBytes - good.size() - 7, 'x') + "-->"); }, true },
        { "a pipe", [] (const SettingsFiles& f) { ASSERT_EQ (::mkfifo (f.path().c_str(), 0600), 0); }, false },
        { "a link to /dev/zero", [] (const SettingsFiles& f) { std::filesystem::create_symlink ("/dev/zero", f.path()); }, false },
        { "5 GB, sparse", [] (const SettingsFiles& f) {
             f.write ("");
             // resize_file needs an existing file, hence the empty write. Growing it leaves a hole
             // where the file system supports that, so hardly any disk space is used.
             std::filesystem::resize_file (f.path(), 5'000'000'000ull);
         },
          false },
        { "one byte past the size limit", [&] (const SettingsFiles& f) { f.write (good + "<!--" + std::string (maximumXmlBytes - good.size() - 6, 'x') + "-->"); }, false },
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
        // A file set aside by an earlier row would make aside() exist for a readable one and push
        // the next refused file to a numbered name.
        folder.deleteRecursively();
        folder.createDirectory();
        c.make (*this);

        std::error_code error;
        // Looks at the link itself, so the /dev/zero row is recorded as a link and not as a
        // device.
        const auto kindBefore = std::filesystem::symlink_status (path(), error).type();

        EXPECT_EQ (isUndamagedSettingsFile (file()), c.readable);
        // True for both outcomes: nothing had to be moved, or the move worked.
        EXPECT_TRUE (setAsideIfDamaged (file()));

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

    // Renaming needs write permission on the folder, not on the file, and mode 0555 takes that
    // away.
    write ("not XML");
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    // An EXPECT, because an ASSERT would leave the test before the permission is given back, and
    // TearDown could not empty the folder.
    EXPECT_FALSE (setAsideIfDamaged (file()));
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (file().existsAsFile());
}

TEST_F (SettingsFiles, AnEarlierDamagedFileIsKept)
{
    // Neither text is XML, so both are refused. A second rename to the same name would replace the
    // first file.
    write ("first");
    ASSERT_TRUE (setAsideIfDamaged (file()));
    write ("second");
    ASSERT_TRUE (setAsideIfDamaged (file()));

    EXPECT_EQ (aside().loadFileAsString(), "first");
    EXPECT_EQ (folder.getChildFile ("Orbivex.settings(2).damaged").loadFileAsString(), "second");
}

// Dotfiles managers keep settings files as links into a folder of their own. The framework saves
// by replacing the file it is given, which would put a regular file where the link was.
TEST_F (SettingsFiles, ALinkedFileIsWrittenThroughTheLink)
{
    namespace fs = std::filesystem;
    const auto dotfiles = folder.getChildFile ("dotfiles");
    ASSERT_TRUE (dotfiles.createDirectory());
    const auto real = dotfiles.getChildFile ("Orbivex.settings");
    const auto hop = folder.getChildFile ("hop.settings");

    struct Case
    {
        const char* what;
        std::function<void()> make;
    };

    // A relative link counts from the folder that holds it, so dotfiles/Orbivex.settings leads to
    // the real file from file() and from hop alike.
    const Case cases[] = {
        { "an absolute link", [&] { fs::create_symlink (real.getFullPathName().toStdString(), path()); } },
        { "a relative link", [&] { fs::create_symlink ("dotfiles/Orbivex.settings", path()); } },
        { "a link to a link", [&] {
             fs::create_symlink ("dotfiles/Orbivex.settings", hop.getFullPathName().toStdString());
             fs::create_symlink ("hop.settings", path());
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removes the link, not what it leads to, and does nothing if the name is free.
        // create_symlink would throw on a name still in use.
        fs::remove (path());
        fs::remove (hop.getFullPathName().toStdString());
        // Back to 1300, since the case before saved 1400 into this file.
        real.replaceWithText (propertiesWith (valueElement ("editorWidth", "1300")));
        c.make();

        const auto opened = settingsFileToOpen (file());
        ASSERT_TRUE (opened.has_value());
        // The end of the chain, not the link: a save that replaces this file leaves the link
        // standing.
        EXPECT_EQ (*opened, real);

        {
            juce::PropertiesFile settings (*opened, {});
            EXPECT_EQ (settings.getIntValue ("editorWidth"), 1300);
            settings.setValue ("editorWidth", 1400);
            ASSERT_TRUE (settings.saveIfNeeded());
        }

        EXPECT_TRUE (fs::is_symlink (fs::symlink_status (path())));
        // A new object reads through the link, so 1400 shows that the save reached the real file.
        EXPECT_EQ (juce::PropertiesFile (file(), {}).getIntValue ("editorWidth"), 1400);
    }
}

TEST_F (SettingsFiles, LinksThatLeadNowhereUsableAreNotOpened)
{
    namespace fs = std::filesystem;

    // A link to a device is damage like any other, moved aside; a circle is left alone.
    fs::create_symlink ("/dev/zero", path());
    EXPECT_EQ (settingsFileToOpen (file()), std::optional<juce::File> (file())) << "a new file starts in its place";
    EXPECT_TRUE (fs::is_symlink (fs::symlink_status (aside().getFullPathName().toStdString())));

    // A link to itself. The name is free because the call above moved the /dev/zero link aside.
    fs::create_symlink ("Orbivex.settings", path());
    EXPECT_FALSE (settingsFileToOpen (file()).has_value());
    EXPECT_TRUE (fs::is_symlink (fs::symlink_status (path())));

    // One whose file does not exist yet gets it at the first save.
    fs::remove (path());
    fs::create_symlink ("later.settings", path());
    const auto opened = settingsFileToOpen (file());
    ASSERT_TRUE (opened.has_value());
    // The target is returned although nothing is there yet; with the link itself, the first save
    // would replace the link.
    EXPECT_EQ (*opened, folder.getChildFile ("later.settings"));
}
}
