/*
 * Draws the editor's buttons, toggles and table headers in the palette's colours, and sets the
 * slider's colours for the framework's own slider drawing. The framework calls the draw methods
 * while it paints: a text button gets its background first and its text on top, a table header
 * gets its background and then one call for each visible column. The methods keep no state between
 * calls and take hover and press from their arguments. Sizes come from the constants below, and a
 * column's title colour and alignment come from TableColumns through its id.
 */
#include "editor/OrbivexLookAndFeel.h"

#include "editor/EmbeddedTypefaces.h"
#include "editor/Palette.h"
#include "editor/TableColumns.h"

namespace
{
constexpr float buttonInset = 1.0f;
constexpr float buttonCornerSize = 8.0f;
constexpr float buttonDownBrightness = 0.16f;
constexpr float buttonHighlightBrightness = 0.08f;
constexpr float buttonGradientBrighten = 0.04f;
constexpr float buttonGradientDarken = 0.14f;
constexpr float buttonOutlineThickness = 1.0f;
constexpr float buttonHighlightOutlineThickness = 1.4f;
// The alphas are juce::uint8 because withAlpha() has one overload for 0 to 255 and one for a float
// from 0 to 1, and the type picks the scale. 133 of 255 is about 52 % opaque; a plain int would
// make the call ambiguous.
constexpr juce::uint8 buttonOutlineAlpha = 133;
constexpr juce::uint8 buttonHighlightOutlineAlpha = 242;

constexpr int buttonTextInsetX = 10;
constexpr int buttonTextInsetY = 4;
constexpr float buttonFontHeight = 15.0f;

constexpr int toggleColumnWidth = 24;
constexpr int toggleBoxInset = 2;
constexpr int toggleTextGap = 7;
constexpr float toggleCornerSize = 5.0f;
constexpr float toggleOutlineThickness = 1.1f;
constexpr float toggleOffBrightness = 0.12f;
constexpr juce::uint8 toggleOnFillAlpha = 235;
constexpr juce::uint8 toggleOutlineAlpha = 153;
constexpr juce::uint8 toggleHighlightOutlineAlpha = 242;
constexpr juce::uint8 toggleDisabledTextAlpha = 115;
constexpr float tickThickness = 2.0f;
constexpr float toggleFontHeight = 14.0f;

constexpr juce::uint8 headerLineAlpha = 61;
constexpr float headerLineThickness = 1.0f;

constexpr juce::uint8 headerDownShadeAlpha = 18;
constexpr juce::uint8 headerHoverShadeAlpha = 9;
constexpr int headerTextInsetX = 10;
constexpr int headerTextInsetY = 3;
constexpr float headerFontHeight = 15.5f;
constexpr float accentStripHeight = 2.0f;
constexpr float accentMaxLength = 70.0f;
constexpr float accentLengthFraction = 0.45f;
constexpr float accentThickness = 1.0f;
constexpr float accentCornerSize = 0.5f;
constexpr juce::uint8 accentAlpha = 166;
constexpr int separatorInset = 6;
constexpr juce::uint8 separatorAlpha = 191;

// Ice for an id no column has.
juce::Colour headerTitleColour (int columnId)
{
    // An id without a column gives a null pointer, so the test has to come before titleColour is
    // read.
    const auto* column = TableColumns::find (columnId);
    return column != nullptr ? column->titleColour : Palette::ice;
}
}

OrbivexLookAndFeel::OrbivexLookAndFeel()
{
    // These are defaults for the components that use this look and feel; a colour set on a
    // component itself takes precedence.
    setColour (juce::Slider::thumbColourId, Palette::cyan);
    setColour (juce::Slider::trackColourId, Palette::cyan.withAlpha ((juce::uint8) 191));
    setColour (juce::Slider::backgroundColourId, Palette::sliderBackground);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::sliderTextBoxBackground);
    setColour (juce::Slider::textBoxTextColourId, Palette::ice);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::cyan.withAlpha ((juce::uint8) 41));
}

void OrbivexLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    // The background colour argument is unnamed and unused, so a buttonColourId set on a button
    // has no effect here. The inset leaves room for the outline, which is centred on this edge:
    // the 1.4 px one reaches 0.7 px outwards.
    const auto bounds = button.getLocalBounds().toFloat().reduced (buttonInset);

    auto base = Palette::deepTeal;

    // Pressed wins over hovered for the fill, but the outline below looks at the hover flag alone,
    // so a button pressed under the mouse gets the brighter fill together with the thick outline.
    if (down)
        base = base.brighter (buttonDownBrightness);
    else if (highlighted)
        base = base.brighter (buttonHighlightBrightness);

    g.setGradientFill (juce::ColourGradient (base.brighter (buttonGradientBrighten), bounds.getTopLeft(), base.darker (buttonGradientDarken), bounds.getBottomRight(), false));
    g.fillRoundedRectangle (bounds, buttonCornerSize);

    g.setColour (Palette::cyan.withAlpha (highlighted ? buttonHighlightOutlineAlpha : buttonOutlineAlpha));
    g.drawRoundedRectangle (bounds, buttonCornerSize, highlighted ? buttonHighlightOutlineThickness : buttonOutlineThickness);
}

void OrbivexLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    g.setColour (highlighted ? Palette::mint : Palette::cyan);
    g.setFont (makeDefaultFont (buttonFontHeight, juce::Font::bold));

    const auto textArea = button.getLocalBounds().reduced (buttonTextInsetX, buttonTextInsetY);
    g.drawFittedText (button.getButtonText(), textArea, juce::Justification::centred, 1);
}

void OrbivexLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // Capped by height and width so that the box column cannot be larger than a small button. In a
    // 28 px high button the column is 24, and the box, 2 px in on each side, is 20 wide and 24
    // high.
    const auto column = juce::jmin (toggleColumnWidth, height, width);

    const auto box = juce::Rectangle<int> (column, height).reduced (toggleBoxInset).toFloat();
    const auto on = button.getToggleState();

    g.setColour (on ? Palette::cyan.withAlpha (toggleOnFillAlpha) : Palette::deepTeal.brighter (toggleOffBrightness));
    g.fillRoundedRectangle (box, toggleCornerSize);

    if (on)
        g.setColour (Palette::mint);
    else
        g.setColour (Palette::mist.withAlpha (highlighted ? toggleHighlightOutlineAlpha : toggleOutlineAlpha));

    g.drawRoundedRectangle (box, toggleCornerSize, toggleOutlineThickness);

    if (on)
    {
        juce::Path tick;
        // The points are fractions of the box, so the tick scales with it: in a 20 x 24 box at (2,
        // 2) it starts at (6.8, 14.48).
        tick.startNewSubPath (box.getRelativePoint (0.24f, 0.52f));
        tick.lineTo (box.getRelativePoint (0.43f, 0.70f));
        tick.lineTo (box.getRelativePoint (0.78f, 0.30f));

        g.setColour (Palette::abyss);
        g.strokePath (tick, juce::PathStrokeType (tickThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The gap shrinks to what is left beside the box, so textX can reach the width but not pass
    // it, and the text width below cannot become negative.
    const auto textX = column + juce::jmin (toggleTextGap, width - column);

    g.setColour (button.isEnabled() ? Palette::ice : Palette::mist.withAlpha (toggleDisabledTextAlpha));
    g.setFont (makeDefaultFont (toggleFontHeight, juce::Font::bold));
    g.drawFittedText (button.getButtonText(), textX, 0, width - textX, height, juce::Justification::centredLeft, 1);
}

void OrbivexLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto bounds = header.getLocalBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (Palette::headerTop, 0.0f, 0.0f, Palette::headerBottom, 0.0f, bounds.getHeight(), false));
    g.fillRect (bounds);

    const auto lineY = bounds.getHeight() - 1.0f;
    g.setColour (Palette::cyan.withAlpha (headerLineAlpha));
    g.drawLine (0.0f, lineY, bounds.getWidth(), lineY, headerLineThickness);
}

// The origin is the column's own top left corner. The hover or press shade goes down first, so the
// title, bar and separator are drawn over it.
void OrbivexLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName, int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int)
{
    if (isMouseDown)
    {
        g.setColour (juce::Colours::white.withAlpha (headerDownShadeAlpha));
        g.fillRect (0, 0, width, height);
    }
    else if (isMouseOver)
    {
        g.setColour (juce::Colours::white.withAlpha (headerHoverShadeAlpha));
        g.fillRect (0, 0, width, height);
    }

    const auto titleColour = headerTitleColour (columnId);
    const auto textArea = juce::Rectangle<int> (width, height).reduced (headerTextInsetX, headerTextInsetY);

    g.setColour (titleColour);
    g.setFont (makeDefaultFont (headerFontHeight, juce::Font::bold));
    g.drawFittedText (columnName, textArea, TableColumns::isFirst (columnId) ? juce::Justification::centredLeft : juce::Justification::centred, 1);

    if (! TableColumns::isFirst (columnId))
    {
        // A short bar centred under each value column's title.
        const auto area = textArea.toFloat();
        // In a 200 x 38 column the text area is 180 x 32 from (10, 3). The length is the smaller
        // of 70 and 81, so the bar starts at 10 + 55 = 65, and it is centred in the bottom 2 px,
        // from 33.5 to 34.5. A 120 px column stays under the cap with a length of 45.
        const auto stripHeight = juce::jmin (accentStripHeight, area.getHeight());
        const auto length = juce::jmin (accentMaxLength, accentLengthFraction * area.getWidth());
        const juce::Rectangle<float> bar (area.getX() + (area.getWidth() - length) * 0.5f,
                                          area.getBottom() - stripHeight + (stripHeight - accentThickness) * 0.5f,
                                          length,
                                          accentThickness);

        g.setColour (titleColour.withAlpha (accentAlpha));
        g.fillRoundedRectangle (bar, accentCornerSize);
    }

    // True for heights above 12; at or below that the line's top would meet or pass its bottom. At
    // 38 px it runs from 6 to 32, on the column's last pixel so that it stays inside the column.
    if (height - separatorInset > separatorInset)
    {
        g.setColour (Palette::slate.withAlpha (separatorAlpha));
        g.drawVerticalLine (width - 1, (float) separatorInset, (float) (height - separatorInset));
    }
}

// Labels the framework makes (the slider's text box) and their text editors come here for their font.
juce::Font OrbivexLookAndFeel::getLabelFont (juce::Label& label)
{
    // The label's own font is the starting point, so what was set through Label::setFont() is
    // passed on.
    return withEmbeddedTypeface (label.getFont());
}
