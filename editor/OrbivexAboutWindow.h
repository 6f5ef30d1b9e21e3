#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The About window: the day's space fact or theory over the About picture, with buttons to step
// through the catalogue. Its content is private to its source file.
class OrbivexAboutWindow final : public juce::DocumentWindow
{
public:
    explicit OrbivexAboutWindow (std::function<void()> closeCallback);
    ~OrbivexAboutWindow() override;

    // Centred over the editor's screen bounds, at its preferred size where the work area allows.
    void placeOver (juce::Rectangle<int> editorScreenBounds);

    // Deleting the window inside its own button callback would pull the button out from under the
    // framework, so it hides and asks its owner to delete it once the event has finished.
    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbivexAboutWindow)
};
