#include "editor/EditorSettings.h"

#include "editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const juce::Identifier editorWidthKey { "editorWidth" };
const juce::Identifier editorHeightKey { "editorHeight" };

// Room left on the display for the host's window frame and task bars.
constexpr int displayAllowance = 70;
}

namespace EditorSettings
{
juce::PropertiesFile::Options makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orbivex";
    options.filenameSuffix = "settings";
    options.folderName = "Zarnith";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 500;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

int maximumRestoredHeight()
{
    // Without a display (headless hosts, tests) there is nothing to fit, so the plain limit holds.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return juce::jlimit (EditorLayout::minimumHeight, EditorLayout::maximumHeight, display->userArea.getHeight() - displayAllowance);

    return EditorLayout::maximumHeight;
}

juce::Point<int> restoredSize (const juce::ValueTree& state, const juce::PropertiesFile* settingsFile)
{
    const auto maxHeight = maximumRestoredHeight();

    const auto fileWidth = settingsFile != nullptr ? settingsFile->getIntValue (editorWidthKey, EditorLayout::defaultWidth) : EditorLayout::defaultWidth;
    const auto fileHeight = settingsFile != nullptr ? settingsFile->getIntValue (editorHeightKey, EditorLayout::defaultHeight) : EditorLayout::defaultHeight;

    const auto width = static_cast<int> (state.getProperty (editorWidthKey, fileWidth));
    const auto height = static_cast<int> (state.getProperty (editorHeightKey, fileHeight));

    return { juce::jlimit (EditorLayout::minimumWidth, EditorLayout::maximumWidth, width), juce::jlimit (EditorLayout::minimumHeight, maxHeight, height) };
}

void storeSize (juce::ValueTree& state, juce::PropertiesFile* settingsFile, int width, int height)
{
    const auto w = juce::jlimit (EditorLayout::minimumWidth, EditorLayout::maximumWidth, width);
    const auto h = juce::jlimit (EditorLayout::minimumHeight, EditorLayout::maximumHeight, height);

    state.setProperty (editorWidthKey, w, nullptr);
    state.setProperty (editorHeightKey, h, nullptr);

    if (settingsFile != nullptr)
    {
        settingsFile->setValue (editorWidthKey, w);
        settingsFile->setValue (editorHeightKey, h);
    }
}
}
