#include "editor/PluginEditor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
TEST (EditorWindow, OpensOnTheDesktopAtItsDefaultSize)
{
    OrbivexAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::DocumentWindow window ("Orbivex", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    orbivex::test::pumpMessages (200);

    EXPECT_TRUE (editor->isShowing());
    EXPECT_EQ (editor->getWidth(), 1180);
    EXPECT_EQ (editor->getHeight(), 860);

    window.clearContentComponent();
    processor.editorBeingDeleted (editor.get());
}
}
