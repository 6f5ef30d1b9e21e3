/*
 * Renders the plugin editor to a PNG without a host, or prints the editor's layout as JSON. The
 * application's run strips the scale option, checks the arguments, then takes one of the two paths
 * and turns the outcome into an exit code: 0 for success, 1 for a failed render, 2 for bad usage.
 * The render path builds a real processor and editor, so it follows their lifetime rules; the
 * layout path needs just a width and a height.
 */
#include "editor/EditorLayout.h"
#include "editor/OrbivexAudioProcessorEditor.h"
#include "tools/common/OneShotApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Finds the window by its title among the desktop's top-level windows, then calls the button's
// click handler directly, once per step, so no mouse events are needed. Zero steps captures the
// page as first opened. The snapshot is taken at scale 1, whatever --scale says.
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

    // A null image makes render report failure through its isValid check.
    return {};
}

juce::var toJson (juce::Rectangle<int> r)
{
    return juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}

juce::var toJson (const EditorLayout::Table& table)
{
    // The var made from this pointer on return holds a reference count, so nothing here deletes
    // the object.
    auto* object = new juce::DynamicObject();
    object->setProperty ("rowHeight", table.rowHeight);
    object->setProperty ("columnWidths", juce::Array<juce::var> (table.columnWidths.data(), static_cast<int> (table.columnWidths.size())));
    return object;
}

// Everything a driver of the real window needs to aim its clicks, in editor coordinates.
juce::String layoutJson (int width, int height)
{
    const auto layout = EditorLayout::forSize (width, height);
    auto* object = new juce::DynamicObject();

    const std::pair<const char*, juce::Rectangle<int>> rectangles[] = {
        { "banner", layout.bannerArea },
        { "brandPanel", layout.brandPanelArea },
        { "useHostToggle", layout.useHostToggle },
        { "manualBpmSlider", layout.manualBpmSlider },
        { "manualBpmTextBox", layout.manualBpmTextBox },
        { "copyButton", layout.copyButton },
        { "table", layout.table },
        { "maker", layout.maker },
    };

    for (const auto& [name, r] : rectangles)
        object->setProperty (name, toJson (r));

    object->setProperty ("headerHeight", EditorLayout::headerHeight);
    object->setProperty ("timing", toJson (layout.timing));
    object->setProperty ("noteChart", toJson (layout.noteChart));
    return juce::JSON::toString (juce::var (object), true);
}

bool render (const juce::StringArray& args, float scale)
{
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    // The size counts only when both numbers are given; otherwise the defaults apply. The mode is
    // the fourth argument, so it needs a size before it. StringArray yields an empty string past
    // its end, which leaves the view unchanged.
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
                                       : editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);

    // FileOutputStream appends to an existing file, so an old picture must go first or the new PNG
    // would land after its bytes.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;
    const auto written = image.isValid() && stream.openedOk() && png.writeImageToStream (image, stream);

    // The processor must forget its active editor before the editor is destroyed. The editor is
    // declared after the processor, so it is also destroyed first.
    processor.editorBeingDeleted (editor.get());
    return written;
}

class RenderApplication final : public OneShotApplication
{
public:
    const juce::String getApplicationName() override { return "orbivex-render"; }
    const juce::String getApplicationVersion() override { return "1"; }

protected:
    int run (const juce::StringArray& arguments) override
    {
        // A content scale, as a host or the global scale factor would give the editor: --scale 2.
        auto args = arguments;
        auto scale = 1.0f;

        // Removing the option and its value keeps the later arguments positional: "--scale 2
        // out.png 800 600 chart" leaves out.png at 0 and chart at 3. A missing or non-numeric
        // value reads as 0 and is rejected below.
        if (const auto index = args.indexOf ("--scale"); index >= 0)
        {
            scale = args[index + 1].getFloatValue();
            args.removeRange (index, 2);
        }

        if (args.isEmpty() || scale <= 0.0f || (args[0] == "--layout" && args.size() < 3))
        {
            std::fprintf (stderr, "usage: orbivex-render [--scale factor] <out.png> [width height] [chart | about [steps]]\n"
                                  "       orbivex-render --layout <width> <height>\n");
            return 2;
        }

        if (args[0] == "--layout")
        {
            std::printf ("%s\n", layoutJson (args[1].getIntValue(), args[2].getIntValue()).toRawUTF8());
            return 0;
        }

        if (! render (args, scale))
        {
            std::fprintf (stderr, "could not render %s\n", args[0].toRawUTF8());
            return 1;
        }

        return 0;
    }
};
}

START_JUCE_APPLICATION (RenderApplication)
