#pragma once

#include "editor/EditorSettings.h"
#include "editor/OrbivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

// The editor as a host shows it: created through the processor, inside a window on the desktop,
// closed by telling the processor first and then deleting it.
class HostWindow
{
public:
    explicit HostWindow (OrbivexAudioProcessor& p)
        : processor (p)
    {
        editor.reset (dynamic_cast<OrbivexAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (30, 30);
        window.setVisible (true);
    }

    ~HostWindow() { close(); }

    void close()
    {
        if (editor == nullptr)
            return;

        window.clearContentComponent();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    OrbivexAudioProcessorEditor& get() { return *editor; }

private:
    OrbivexAudioProcessor& processor;
    juce::DocumentWindow window { "Orbivex", juce::Colours::black, juce::DocumentWindow::closeButton };
    std::unique_ptr<OrbivexAudioProcessorEditor> editor;
};

// Where the editor keeps the user's size (the tests run with a temporary HOME).
inline juce::File settingsFolder() { return EditorSettings::makeSettingsOptions().getDefaultFile().getParentDirectory(); }
inline juce::File settingsFile() { return settingsFolder().getChildFile ("Orbivex.settings"); }

// The tallest size the editor restores on this display.
inline int displayMaximumHeight() { return EditorSettings::maximumRestoredHeight(); }
