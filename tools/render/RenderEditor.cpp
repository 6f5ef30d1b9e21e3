#include "editor/PluginEditor.h"
#include "tools/common/OneShotApplication.h"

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

class RenderApplication final : public orbivex::OneShotApplication
{
public:
    const juce::String getApplicationName() override { return "orbivex-render"; }
    const juce::String getApplicationVersion() override { return "1"; }

protected:
    int run (const juce::StringArray& args) override
    {
        if (args.isEmpty())
        {
            std::fprintf (stderr, "usage: orbivex-render <out.png> [width height] [chart | about [steps]]\n");
            return 2;
        }

        if (! render (args))
        {
            std::fprintf (stderr, "could not render %s\n", args[0].toRawUTF8());
            return 1;
        }

        return 0;
    }
};
}

START_JUCE_APPLICATION (RenderApplication)
