#include "editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <out.png> [width height] [chart]\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto width = argc >= 4 ? juce::String (argv[2]).getIntValue() : 1180;
    const auto height = argc >= 4 ? juce::String (argv[3]).getIntValue() : 860;
    const auto chart = argc >= 5 && juce::String (argv[4]) == "chart";

    int result = 0;

    {
        OrbivexAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        editor->setSize (width, height);

        auto* orbivexEditor = dynamic_cast<OrbivexAudioProcessorEditor*> (editor.get());

        if (chart && orbivexEditor != nullptr)
            orbivexEditor->toggleView();

        if (orbivexEditor != nullptr)
            orbivexEditor->refreshDisplay();

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        output.deleteFile();
        juce::FileOutputStream stream (output);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::fprintf (stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
            result = 1;
        }

        processor.editorBeingDeleted (editor.get());
    }

    juce::DeletedAtShutdown::deleteAll();
    return result;
}
