/*
 * Shows one entry of the space catalogue under a header and picture, in a window the editor owns.
 * The content starts at the index dayOfYearIndex gives, and its two buttons move that index;
 * painting and the accessibility texts both read the entry from it, so a step must refresh both.
 * The window is built at its preferred size, then placeOver fits it to the display. Closing only
 * hides it and posts onClose, which leaves the deletion to the owner.
 */
#include "editor/OrbivexAboutWindow.h"

#include "BinaryData.h"
#include "editor/EmbeddedTypefaces.h"
#include "editor/Palette.h"
#include "facts/SpaceFacts.h"

namespace
{
// The window opens at its preferred size where the work area allows, with room around it, and is
// resizable within its limits.
constexpr int minimumWidth = 600;
constexpr int minimumHeight = 700;
constexpr int preferredWidth = 820;
constexpr int preferredHeight = 900;
constexpr int maximumWidth = 1100;
constexpr int maximumHeight = 980;
// Larger than the inset's 20 on both sides together, so a window sized by the allowance has 20
// pixels of play inside the inset area.
constexpr int workAreaAllowance = 60;
constexpr int workAreaInset = 20;
// Without a display, a work area this much larger than the editor.
constexpr int noDisplayMargin = 40;

// The content, from the top.
constexpr int headerHeight = 118;
constexpr int headerInsetX = 22;
constexpr int headerInsetY = 12;
constexpr int titleHeight = 38;
constexpr int buildHeight = 26;
constexpr int copyrightHeight = 24;
constexpr int pictureGap = 18;
constexpr int textMarginX = 24;
constexpr int kindHeight = 34;
constexpr int dayHeight = 24;
constexpr int zoneHeight = 24;
constexpr int textGap = 8;
constexpr int buttonStripHeight = 52;
constexpr int panelMarginX = 34;
constexpr int panelMarginY = 8;
constexpr float panelCornerSize = 10.0f;
constexpr int panelTextInsetX = 20;
constexpr int panelTextInsetY = 14;
constexpr int maximumFactLines = 8;
constexpr int buttonMarginY = 14;
constexpr int maximumButtonHeight = 38;
constexpr int maximumButtonWidth = 150;

// The About window keeps the framework's look for its buttons, in the product's typeface.
class AboutLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override
    {
        return withEmbeddedTypeface (juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight));
    }
};

// Text and picture are painted directly and only the buttons are child components, so paint and
// resized must agree on the strip at the bottom that the buttons use.
class AboutContent final : public juce::Component
{
public:
    explicit AboutContent (juce::Image picture)
        : aboutImage (std::move (picture))
        , dayIndex (dayOfYearIndex())
    {
        setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (previousButton);
        addAndMakeVisible (nextButton);
        previousButton.setButtonText ("< PREVIOUS");
        nextButton.setButtonText ("NEXT >");

        for (auto* button : { &previousButton, &nextButton })
        {
            button->setColour (juce::TextButton::buttonColourId, Palette::deepTeal);
            button->setColour (juce::TextButton::buttonOnColourId, Palette::deepTeal.brighter (0.08f));
            button->setColour (juce::TextButton::textColourOffId, Palette::mint);
            button->setColour (juce::TextButton::textColourOnId, Palette::mint);
        }

        // Capturing this is sound because the buttons are members and cannot outlive the content.
        previousButton.onClick = [this] { step (-1); };
        nextButton.onClick = [this] { step (1); };
        // Reads dayIndex, which the initialiser list has set by now.
        describeEntry();
    }

    // Runs before the members are destroyed, so the component lets go of lookAndFeel while it
    // still exists.
    ~AboutContent() override { setLookAndFeel (nullptr); }

    // Works down the content by cutting each row off the top of area, so the order of the calls is
    // the order on screen. What is left after the bottom strip is removed becomes the fact's
    // panel.
    void paint (juce::Graphics& g) override
    {
        const auto w = getWidth();
        auto area = getLocalBounds();
        const auto& fact = getSpaceFact (dayIndex);

        g.fillAll (Palette::abyss);

        // The inset leaves 118 - 2 * 12 = 94 pixels, and the three header lines take 38 + 26 + 24
        // = 88 of them.
        auto header = area.removeFromTop (headerHeight).reduced (headerInsetX, headerInsetY);
        drawText (g, "ORBIVEX", header.removeFromTop (titleHeight), Palette::mint, 29.0f, juce::Font::bold);
        // A fixed text of the About design, not the product's version: it does not follow releases.
        drawText (g, "Build 0.1.9", header.removeFromTop (buildHeight), Palette::ice.withAlpha (static_cast<juce::uint8> (240)), 15.5f, juce::Font::bold);
        drawText (g, juce::String (juce::CharPointer_UTF8 ("Zarnith Audio \xc2\xa9 2026")), header.removeFromTop (copyrightHeight), Palette::mist, 14.5f, juce::Font::plain);

        if (aboutImage.isValid())
        {
            // The height follows from the full width, so stretchToFit keeps the proportions: a
            // picture twice as wide as high gets 410 pixels at a width of 820. If less height
            // remains, removeFromTop gives only that and the picture is flattened.
            const auto pictureHeight = juce::roundToInt (static_cast<float> (w) * static_cast<float> (aboutImage.getHeight()) / static_cast<float> (aboutImage.getWidth()));
            const auto band = area.removeFromTop (pictureHeight);

            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (aboutImage, band.toFloat(), juce::RectanglePlacement::stretchToFit);
        }

        area.removeFromTop (pictureGap);

        // Takes only the height from area; the left edge and width come from the content's width,
        // clamped so that a very narrow one gives an empty row and not a negative width.
        const auto textRow = [&area, w] (int height) {
            const auto row = area.removeFromTop (height);
            return juce::Rectangle<int> (textMarginX, row.getY(), juce::jmax (0, w - 2 * textMarginX), row.getHeight());
        };

        // Colours the panel's outline too; the heading differs from it for a fact, which has an
        // amber heading and a cyan outline.
        const auto accent = fact.isTheory ? Palette::violet : Palette::cyan;
        drawText (g, fact.isTheory ? "SPACE THEORY OF THE DAY" : "SPACE FACT OF THE DAY", textRow (kindHeight), fact.isTheory ? Palette::violet : Palette::amber, 19.0f, juce::Font::bold);
        drawText (g, dayLine (dayIndex), textRow (dayHeight), Palette::mist.withAlpha (static_cast<juce::uint8> (224)), 12.5f, juce::Font::bold);

        // A theory's extra line takes 24 pixels where a fact leaves a gap of 8, so its panel
        // starts 16 lower and is that much shorter.
        if (fact.isTheory)
            drawText (g, "CONJECTULATIVE ZONE - speculative / unconfirmed idea", textRow (zoneHeight), Palette::violet.withAlpha (static_cast<juce::uint8> (219)), 12.5f, juce::Font::italic);
        else
            area.removeFromTop (textGap);

        area.removeFromTop (textGap);
        // Keeps the panel clear of the buttons: 52 is their bottom margin of 14 plus their
        // greatest height of 38.
        area.removeFromBottom (buttonStripHeight);

        const juce::Rectangle<int> panel (panelMarginX, area.getY() + panelMarginY, juce::jmax (0, w - 2 * panelMarginX), juce::jmax (0, area.getHeight() - 2 * panelMarginY));
        g.setColour (Palette::deepTeal.withAlpha (static_cast<juce::uint8> (173)));
        g.fillRoundedRectangle (panel.toFloat(), panelCornerSize);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (64)));
        // Half a pixel inwards, the one-pixel line lies wholly within the panel instead of
        // straddling its edge.
        g.drawRoundedRectangle (panel.toFloat().reduced (0.5f), panelCornerSize, 1.0f);

        g.setColour (Palette::ice.withAlpha (static_cast<juce::uint8> (245)));
        g.setFont (makeDefaultFont (15.5f, juce::Font::plain));
        // Wraps to at most eight lines and may squeeze the text to 80 % of its width to make it
        // fit.
        g.drawFittedText (fact.text, panel.reduced (panelTextInsetX, panelTextInsetY), juce::Justification::centred, maximumFactLines, 0.8f);
    }

    // Puts the buttons at the bottom corners. At 820 by 900 they are 150 by 38 with their top at
    // 14 + 872 - 38 = 848, exactly where the strip reserved in paint begins.
    void resized() override
    {
        const auto w = getWidth();
        const auto h = getHeight();
        const auto stripHeight = juce::jmax (0, h - 2 * buttonMarginY);
        const auto buttonHeight = juce::jmin (maximumButtonHeight, stripHeight);
        const auto y = buttonMarginY + stripHeight - buttonHeight;
        const auto rowWidth = juce::jmax (0, w - 2 * textMarginX);
        // A third of the row each keeps a gap between the buttons; the cap of 150 takes over once
        // the row is 450 wide.
        const auto buttonWidth = juce::jmin (maximumButtonWidth, rowWidth / 3);

        previousButton.setBounds (textMarginX, y, juce::jmin (rowWidth, buttonWidth), buttonHeight);
        const auto nextWidth = juce::jmin (buttonWidth, rowWidth - previousButton.getWidth());
        nextButton.setBounds (textMarginX + rowWidth - nextWidth, y, nextWidth, buttonHeight);
    }

private:
    static void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Colour colour, float height, int style)
    {
        g.setColour (colour);
        g.setFont (makeDefaultFont (height, style));
        g.drawFittedText (text, box, juce::Justification::centred, 1);
    }

    void step (int delta)
    {
        // PREVIOUS at index 0 gives -1, so the sum goes through wrapFactIndex before anything
        // looks up an entry with it.
        dayIndex = wrapFactIndex (dayIndex + delta);
        describeEntry();
        repaint();
    }

    // The index counts from zero and the line from one: index 0 reads "DAY 1".
    static juce::String dayLine (int index) { return "DAY " + juce::String (index + 1) + " OF " + juce::String (numSpaceFacts); }

    // Screen readers get the painted texts too.
    void describeEntry()
    {
        setTitle (dayLine (dayIndex));
        setDescription (getSpaceFact (dayIndex).text);
    }

    // Declared before the buttons, so it is destroyed after them.
    AboutLookAndFeel lookAndFeel;
    juce::Image aboutImage;
    int dayIndex;
    juce::TextButton previousButton;
    juce::TextButton nextButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutContent)
};
}

//==============================================================================
OrbivexAboutWindow::OrbivexAboutWindow (std::function<void()> closeCallback)
    : juce::DocumentWindow ("About Orbivex", Palette::navy, juce::DocumentWindow::closeButton, true)
    , onClose (std::move (closeCallback))
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // The content needs a size before the window fits itself around it; placement resizes both.
    auto picture = juce::ImageCache::getFromMemory (BinaryData::orbivex_about_space_png, BinaryData::orbivex_about_space_pngSize);
    auto content = std::make_unique<AboutContent> (std::move (picture));
    content->setSize (preferredWidth, preferredHeight);
    // The window takes ownership here, and true makes it fit itself to the size just set.
    setContentOwned (content.release(), true);
}

OrbivexAboutWindow::~OrbivexAboutWindow() = default;

// Takes screen coordinates. The size is chosen first, then centred on the editor, then pushed or
// cut to fit the work area.
void OrbivexAboutWindow::placeOver (juce::Rectangle<int> editorScreenBounds)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (editorScreenBounds);

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    const auto workArea = display != nullptr ? display->userArea : editorScreenBounds.expanded (noDisplayMargin);
    const auto width = juce::jlimit (minimumWidth, preferredWidth, workArea.getWidth() - workAreaAllowance);
    // A work area 728 high offers 668, which is raised to the minimum of 700; the inset area below
    // is 688 high, so the window ends up 688 high.
    const auto height = juce::jlimit (minimumHeight, preferredHeight, workArea.getHeight() - workAreaAllowance);
    const auto centred = juce::Rectangle<int> (width, height).withCentre (editorScreenBounds.getCentre());

    // Placed by the program, so on a small display the window may be below its own resize minimum.
    setBounds (centred.constrainedWithin (workArea.reduced (workAreaInset)));
}

void OrbivexAboutWindow::closeButtonPressed()
{
    // Hidden before the callback is posted, so the owner can tell a closed window from one shown
    // again in the meantime.
    setVisible (false);

    // The message holds its own copy of the function, so the callback may delete this window while
    // it runs.
    if (onClose)
        juce::MessageManager::callAsync (onClose);
}
