#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// The editor's last size: kept in the user's settings file for new instances and in the
// project's state for the project that had it.
namespace EditorSettings
{
juce::PropertiesFile::Options makeSettingsOptions();

// The tallest size restored on the main display; the plain maximum without one.
int maximumRestoredHeight();

// The project's size, else the user's last, else the default, within the limits.
juce::Point<int> restoredSize (const juce::ValueTree& state, const juce::PropertiesFile* settingsFile);

// Stores the size, within the limits, in the state and, when there is one, in the settings file.
void storeSize (juce::ValueTree& state, juce::PropertiesFile* settingsFile, int width, int height);
}
