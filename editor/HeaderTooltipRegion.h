#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A transparent patch over a table header cell that reports hovering, so the editor can show
// its own note at once instead of waiting for the framework's tooltip delay.
class HeaderTooltipRegion final : public juce::Component
{
public:
    HeaderTooltipRegion();
    ~HeaderTooltipRegion() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    std::function<void (HeaderTooltipRegion&)> onHover;
    std::function<void()> onExit;
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderTooltipRegion)
};
