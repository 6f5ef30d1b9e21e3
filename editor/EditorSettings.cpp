/*
 * Builds the options for the user's settings file, finds that file's place, and reads and writes
 * the editor's size through it. The same limits apply in both directions, except that a restored
 * height must also fit the main display. The two size functions take the file as a pointer that
 * may be null, and then work with the project's size alone or the defaults.
 */
#include "editor/EditorSettings.h"

#include "editor/EditorLayout.h"
#include "state/SettingsMove.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const juce::Identifier editorWidthKey { "editorWidth" };
const juce::Identifier editorHeightKey { "editorHeight" };

constexpr const char* companyFolder = "Zarnith";

// Room left on the display for the host's window frame and task bars.
constexpr int displayAllowance = 70;

#if JUCE_LINUX || JUCE_BSD
// Linux programs keep their settings under $XDG_CONFIG_HOME; a value that is not an absolute path
// is to be ignored.
juce::File configFolder()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset variable gives an empty string, which fails this test as well and so ends in
    // ~/.config.
    return configHome.startsWithChar ('/') ? juce::File (configHome) : juce::File ("~/.config");
}
#endif
}

juce::PropertiesFile::Options EditorSettings::makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orbivex";
    options.filenameSuffix = "settings";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = configFolder().getChildFile (companyFolder).getFullPathName();
#else
    options.folderName = companyFolder;
#endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changed values are written half a second after the last change, so a run of size changes
    // ends in one write.
    options.millisecondsBeforeSaving = 500;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File EditorSettings::settingsFilePlace (const juce::PropertiesFile::Options& options)
{
    const auto place = options.getDefaultFile();

#if JUCE_LINUX || JUCE_BSD
    // The framework's own rule for the folder name alone: ~/Zarnith.
    auto earlier = options;
    // Only the folder differs between the two options, so both places have the same file name and
    // suffix.
    earlier.folderName = companyFolder;
    return SettingsMove (earlier.getDefaultFile(), place).run();
#else
    return place;
#endif
}

int EditorSettings::maximumRestoredHeight()
{
    // Without a display (headless hosts, tests) there is nothing to fit, so the plain limit holds.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return juce::jlimit (EditorLayout::minimumHeight, EditorLayout::maximumHeight, display->userArea.getHeight() - displayAllowance);

    return EditorLayout::maximumHeight;
}

juce::Point<int> EditorSettings::restoredSize (const OrbivexAudioProcessor::EditorSize& project, const juce::PropertiesFile* settingsFile)
{
    const auto maxHeight = maximumRestoredHeight();

    const auto fileWidth = settingsFile != nullptr ? settingsFile->getIntValue (editorWidthKey, EditorLayout::defaultWidth) : EditorLayout::defaultWidth;
    const auto fileHeight = settingsFile != nullptr ? settingsFile->getIntValue (editorHeightKey, EditorLayout::defaultHeight) : EditorLayout::defaultHeight;

    // Each dimension falls back by itself: a project that holds only a width takes its height from
    // the file, or the default.
    const auto width = project.width.value_or (fileWidth);
    const auto height = project.height.value_or (fileHeight);

    return { juce::jlimit (EditorLayout::minimumWidth, EditorLayout::maximumWidth, width), juce::jlimit (EditorLayout::minimumHeight, maxHeight, height) };
}

void EditorSettings::storeSize (OrbivexAudioProcessor& processor, juce::PropertiesFile* settingsFile, int width, int height)
{
    const auto w = juce::jlimit (EditorLayout::minimumWidth, EditorLayout::maximumWidth, width);
    // The display's height is left out here, so a size stored on a tall screen is not cut for
    // good; restoredSize fits it to the display at hand.
    const auto h = juce::jlimit (EditorLayout::minimumHeight, EditorLayout::maximumHeight, height);

    processor.setEditorSize (w, h);

    if (settingsFile != nullptr)
    {
        settingsFile->setValue (editorWidthKey, w);
        settingsFile->setValue (editorHeightKey, h);
    }
}
