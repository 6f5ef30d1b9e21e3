#include "editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::Image snapshotAboutContent (OrbivexAudioProcessorEditor& editor, int steps)
{
    editor.showAboutWindow();

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    {
        auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));

        if (window == nullptr || window->getName() != "About Orbivex")
            continue;

        auto* content = window->getContentComponent();

        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "NEXT >")
                for (int step = 0; step < steps; ++step)
                    button->onClick();

        return content->createComponentSnapshot (content->getLocalBounds(), true, 1.0f);
    }

    return {};
}

bool render (const juce::StringArray& args)
{
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    const auto width = args.size() >= 3 ? args[1].getIntValue() : 1180;
    const auto height = args.size() >= 3 ? args[2].getIntValue() : 860;
    const auto mode = args[3];

    OrbivexAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& orbivexEditor = dynamic_cast<OrbivexAudioProcessorEditor&> (*editor);
    editor->setSize (width, height);

    if (mode == "chart")
        orbivexEditor.toggleView();

    orbivexEditor.refreshDisplay();

    // The About window is a desktop window, so that mode needs a display (xvfb-run).
    const auto image = mode == "about" ? snapshotAboutContent (orbivexEditor, args[4].getIntValue())
                                       : editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;
    const auto written = image.isValid() && stream.openedOk() && png.writeImageToStream (image, stream);

    processor.editorBeingDeleted (editor.get());
    return written;
}

// A JUCE application, so that the framework's X error handlers are in place for real windows.
class RenderApplication final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "orbivex-render"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void shutdown() override {}

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();

        if (args.isEmpty())
        {
            std::fprintf (stderr, "usage: orbivex-render <out.png> [width height] [chart | about [steps]]\n");
            setApplicationReturnValue (2);
        }
        else if (! render (args))
        {
            std::fprintf (stderr, "could not render %s\n", args[0].toRawUTF8());
            setApplicationReturnValue (1);
        }

        quit();
    }
};
}

START_JUCE_APPLICATION (RenderApplication)
