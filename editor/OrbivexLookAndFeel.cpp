#include "editor/OrbivexLookAndFeel.h"

OrbivexLookAndFeel::OrbivexLookAndFeel() = default;

void OrbivexLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    juce::LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, highlighted, down);
}

void OrbivexLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
}

void OrbivexLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    juce::LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
}

void OrbivexLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    juce::LookAndFeel_V4::drawTableHeaderBackground (g, header);
}

void OrbivexLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName, int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    juce::LookAndFeel_V4::drawTableHeaderColumn (g, header, columnName, columnId, width, height, isMouseOver, isMouseDown, columnFlags);
}
