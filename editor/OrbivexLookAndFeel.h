/*
 * Supplies the editor's own drawing for buttons, toggles and table headers, plus the label font,
 * while other controls keep the stock LookAndFeel_V4 look.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/* Components refer to a look-and-feel without owning it, so an instance must outlive its use: give
   them another one, or nullptr, before it is destroyed. */
class OrbivexLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    OrbivexLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName, int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;
    juce::Font getLabelFont (juce::Label& label) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbivexLookAndFeel)
};
