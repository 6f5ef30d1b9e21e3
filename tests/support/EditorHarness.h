#pragma once

#include "editor/OrbivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

// A processor and its editor, torn down in the order a host would.
struct EditorHarness : ::testing::Test
{
    EditorHarness()
        : editor (std::make_unique<OrbivexAudioProcessorEditor> (processor))
    {
    }

    ~EditorHarness() override
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    OrbivexAudioProcessor processor;
    std::unique_ptr<OrbivexAudioProcessorEditor> editor;
};
