#pragma once

#include "plugin/OrbivexAudioProcessor.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// The editor's last size: kept in the user's settings file for new instances and by the processor,
// in the project's saved state, for the project that had it.
struct EditorSettings
{
    // On Linux the folder is $XDG_CONFIG_HOME/Zarnith (~/.config/Zarnith unless that names an absolute
    // folder); elsewhere the framework's folder for "Zarnith" (%APPDATA%\Zarnith on Windows).
    static juce::PropertiesFile::Options makeSettingsOptions();

    // Where the settings file of those options lives. On Linux, a file earlier versions kept in
    // ~/Zarnith is moved there first, once (SettingsMove); while it cannot be, that is the place.
    static juce::File settingsFilePlace (const juce::PropertiesFile::Options& options);

    // The tallest size restored on the main display; the plain maximum without one.
    static int maximumRestoredHeight();

    // The project's size, else the user's last, else the default, within the limits.
    static juce::Point<int> restoredSize (const OrbivexAudioProcessor::EditorSize& project, const juce::PropertiesFile* settingsFile);

    // Stores the size, within the limits, in the processor and, when there is one, in the settings file.
    static void storeSize (OrbivexAudioProcessor& processor, juce::PropertiesFile* settingsFile, int width, int height);
};
