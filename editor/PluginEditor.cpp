/*
 * Builds and runs the plugin's editor: a banner, a strip of tempo controls and one of two tables,
 * timing values for the current tempo or a note frequency chart. A timer polls the processor, and
 * refreshDisplay() carries tempo and source into the labels, header notes and timing rows.
 * resized() cuts the editor into the areas that paint() draws and mouseUp() tests, and sets column
 * widths before laying the header notes over them. The editor's size goes to the plugin state and
 * a settings file once the constructor has set layoutReady. The about window is made on demand and
 * deleted through a queued callback.
 */
#include "editor/PluginEditor.h"

#include "BinaryData.h"
#include "core/NoteChart.h"
#include "core/TimingCalculator.h"
#include "editor/JuceCompat.h"
#include "editor/Palette.h"
#include "facts/SpaceFacts.h"
#include "plugin/XmlReaderGuard.h"

namespace
{
constexpr int minimumWidth = 1040;
constexpr int minimumHeight = 620;
constexpr int maximumWidth = 1600;
constexpr int maximumHeight = 1250;
constexpr int defaultWidth = 1180;
constexpr int defaultHeight = 860;

// About 15 refreshes a second. The "COPIED" text is counted in the same ticks, so 18 of them last
// about 1.2 seconds; changing the period changes that time too.
constexpr int refreshPeriodMs = 66;
constexpr int copiedTicks = 18;

constexpr int outerMargin = 18;
constexpr int bannerHeight = 178;
constexpr int stripInset = 8;
constexpr int panelGap = 7;
constexpr int brandPanelWidth = 252;
constexpr int readoutPanelWidth = 190;
constexpr int copyPanelWidth = 142;
constexpr int headerHeight = 38;
constexpr int scrollBarThickness = 12;
// These counts are used to size the rows in fitRows(). The tables take their real row counts from
// their models, so the two have to agree for the rows to fill the height.
constexpr int timingRowCount = 10;
constexpr int chartRowCount = 12;

constexpr int bubbleHeight = 30;
constexpr int bubbleMargin = 8;

// The first two are parameter ids and must match those in the processor's parameter tree. The two
// size keys name the same values in the plugin state and in the settings file.
const juce::String useHostId { "useHost" };
const juce::String manualBpmId { "manualBpm" };
const juce::Identifier editorWidthKey { "editorWidth" };
const juce::Identifier editorHeightKey { "editorHeight" };

const juce::Colour backgroundTop { 0xFF07141D };
const juce::Colour bannerBacking { 0xFF031018 };

juce::Font makeFont (float height, bool bold)
{
    return orbivex::makeDefaultFont (height, bold ? juce::Font::bold : juce::Font::plain);
}

// Limits like the layout rules read: below the floor gives the floor, otherwise the ceiling caps,
// so a ceiling below the floor (a tiny editor) cannot trip an assertion.
int limitFromBelowFirst (int value, int lowest, int highest)
{
    // With value 50, floor 8 and ceiling -20 the result is -20, below the floor. A value under the
    // floor never reaches the ceiling test.
    return value < lowest ? lowest : juce::jmin (value, highest);
}

struct HeightBand
{
    int gapBelowBanner, stripHeight, gapBelowStrip, copyButtonInset;
};

// Lower editors give up gaps and strip height so that more is left for the table. The copy
// button's inset grows with the strip: after the strip's own 8 px inset the button comes out 74,
// 78 or 82 px high for the three bands.
HeightBand heightBandFor (int height)
{
    if (height < 740)
        return { 6, 108, 7, 9 };

    if (height < 820)
        return { 9, 118, 11, 12 };

    return { 14, 132, 18, 17 };
}

juce::PropertiesFile::Options makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orbivex";
    options.filenameSuffix = "settings";
    options.folderName = "Zarnith";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Writing waits until 500 ms after the latest change, so dragging the editor's corner does not
    // write the file for every size on the way. The destructor flushes a change that is still
    // waiting.
    options.millisecondsBeforeSaving = 500;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void configureLabel (juce::Label& label, const juce::String& text, float fontHeight, bool bold, juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeFont (fontHeight, bold));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

void configureTable (juce::TableListBox& table, juce::TableListBoxModel& model, int rowHeight)
{
    // The table keeps this plain pointer and does not own the model, which is why the editor's
    // destructor clears it again.
    table.setModel (&model);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setColour (juce::ListBox::outlineColourId, Palette::cyan.withAlpha (0.2f));
    table.setOutlineThickness (1);
    table.setHeaderHeight (headerHeight);
    // A starting value, replaced by fitRows() on the next layout.
    table.setRowHeight (rowHeight);
    table.setMouseClickGrabsKeyboardFocus (false);
    table.setMultipleSelectionEnabled (false);

    auto* viewport = table.getViewport();
    // The arguments stand for: vertical bar when needed, no horizontal bar, vertical scrolling
    // even without a bar, no horizontal scrolling. The columns are sized to the table's width
    // instead.
    viewport->setScrollBarsShown (true, false, true, false);
    viewport->setScrollBarThickness (scrollBarThickness);

    auto& scrollBar = table.getVerticalScrollBar();
    scrollBar.setAutoHide (true);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, Palette::cyan.withAlpha (0.78f));
    scrollBar.setColour (juce::ScrollBar::trackColourId, Palette::navy.brighter (0.05f));
}

void drawPanel (juce::Graphics& g, juce::Rectangle<int> r, float cornerSize)
{
    const auto bounds = r.toFloat();
    g.setGradientFill (juce::ColourGradient (Palette::deepTeal, bounds.getX(), bounds.getY(), Palette::navy, bounds.getRight(), bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds, cornerSize);

    g.setColour (Palette::cyan.withAlpha (static_cast<juce::uint8> (33)));
    // Half a pixel in, so that the 1 px line lies wholly inside the panel instead of straddling
    // its edge.
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);
}

// Shares the table's height among its rows within the given limits; returns the width to keep
// free for the scroll bar when the rows cannot all be shown.
int fitRows (juce::TableListBox& table, int rowCount, int minimumRowHeight, int maximumRowHeight)
{
    // The extra 4 px are slack for the table's outline. Early layouts can run with a table that
    // has no height yet, and the floor of 1 keeps the value positive for them.
    const auto available = juce::jmax (1, table.getHeight() - table.getHeader().getHeight() - 4);
    // At an editor height of 860 the table is 442 high, so 442 - 38 - 4 = 400 is available; ten
    // rows would get 40 each, are raised to 42 and need 420, so 12 px go to the scroll bar. At
    // height 1000 there are 540 available, ten rows of 54 fit exactly and the result is 0.
    const auto rowHeight = juce::jlimit (minimumRowHeight, maximumRowHeight, available / rowCount);
    table.setRowHeight (rowHeight);
    table.getVerticalScrollBar().setSingleStepSize (rowHeight);

    return rowCount * rowHeight > available ? scrollBarThickness : 0;
}

// Declared here because paint() calls it ahead of the definition, which follows
// bannerSourceArea().
void drawBannerImage (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> destination);

//==============================================================================
class OrbivexAboutContent final : public juce::Component
{
public:
    // The day is read once, when the content is built. A window that is merely shown again keeps
    // the entry the user had stepped to; a newly made one starts from the current day.
    explicit OrbivexAboutContent (juce::Image picture)
        : aboutImage (std::move (picture))
        , dayIndex (dayOfYearIndex())
    {
        addAndMakeVisible (previousButton);
        addAndMakeVisible (nextButton);
        previousButton.setButtonText ("< PREVIOUS");
        nextButton.setButtonText ("NEXT >");

        // The about window is a desktop window and not a child of the editor, so it does not
        // inherit the editor's look and feel. The buttons therefore carry their own colours.
        for (auto* button : { &previousButton, &nextButton })
        {
            button->setColour (juce::TextButton::buttonColourId, Palette::deepTeal);
            button->setColour (juce::TextButton::buttonOnColourId, Palette::deepTeal.brighter (0.08f));
            button->setColour (juce::TextButton::textColourOffId, Palette::mint);
            button->setColour (juce::TextButton::textColourOnId, Palette::mint);
        }

        previousButton.onClick = [this] { step (-1); };
        nextButton.onClick = [this] { step (1); };
        describeEntry();
    }

    ~OrbivexAboutContent() override = default;

    void paint (juce::Graphics& g) override
    {
        const auto w = getWidth();
        auto area = getLocalBounds();
        const auto& fact = getSpaceFact (dayIndex);

        g.fillAll (Palette::abyss);

        // Each block is cut from the top of what remains, so a change to one height moves
        // everything below it. The three text lines take 88 of the 94 px left inside the header.
        auto header = area.removeFromTop (118).reduced (22, 12);
        drawText (g, "ORBIVEX", header.removeFromTop (38), Palette::mint, 29.0f, juce::Font::bold);
        drawText (g, "Build 0.1.9", header.removeFromTop (26), Palette::ice.withAlpha (static_cast<juce::uint8> (240)), 15.5f, juce::Font::bold);
        drawText (g, juce::String (juce::CharPointer_UTF8 ("Zarnith Audio \xc2\xa9 2026")), header.removeFromTop (24), Palette::mist, 14.5f, juce::Font::plain);

        if (aboutImage.isValid())
        {
            // The band spans the full width and its height follows from the picture's own
            // proportions, so stretching the picture to the band does not distort it.
            const auto pictureHeight = juce::roundToInt (static_cast<float> (w) * static_cast<float> (aboutImage.getHeight()) / static_cast<float> (aboutImage.getWidth()));
            const auto band = area.removeFromTop (pictureHeight);

            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (aboutImage, band.toFloat(), juce::RectanglePlacement::stretchToFit);
        }

        area.removeFromTop (18);

        // Rows take their position from the shrinking area but use a fixed 24 px side margin, the
        // same as the buttons in resized().
        const auto textRow = [&area, w] (int height) {
            const auto row = area.removeFromTop (height);
            return juce::Rectangle<int> (24, row.getY(), juce::jmax (0, w - 48), row.getHeight());
        };

        const auto accent = fact.isTheory ? Palette::violet : Palette::cyan;
        drawText (g, fact.isTheory ? "SPACE THEORY OF THE DAY" : "SPACE FACT OF THE DAY", textRow (34), fact.isTheory ? Palette::violet : Palette::amber, 19.0f, juce::Font::bold);
        drawText (g, dayLine (dayIndex), textRow (24), Palette::mist.withAlpha (static_cast<juce::uint8> (224)), 12.5f, juce::Font::bold);

        // A theory gets an extra 24 px line where a fact gets an 8 px gap, so its text panel ends
        // up 16 px lower in height.
        if (fact.isTheory)
            drawText (g, "CONJECTULATIVE ZONE - speculative / unconfirmed idea", textRow (24), Palette::violet.withAlpha (static_cast<juce::uint8> (219)), 12.5f, juce::Font::italic);
        else
            area.removeFromTop (8);

        area.removeFromTop (8);
        // Reserves the button row: resized() puts 38 px buttons 14 px above the bottom edge, and
        // 38 + 14 = 52. Change the two together, or the panel runs under the buttons.
        area.removeFromBottom (52);

        const juce::Rectangle<int> panel (34, area.getY() + 8, juce::jmax (0, w - 68), juce::jmax (0, area.getHeight() - 16));
        g.setColour (Palette::deepTeal.withAlpha (static_cast<juce::uint8> (173)));
        g.fillRoundedRectangle (panel.toFloat(), 10.0f);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (64)));
        g.drawRoundedRectangle (panel.toFloat().reduced (0.5f), 10.0f, 1.0f);

        g.setColour (Palette::ice.withAlpha (static_cast<juce::uint8> (245)));
        g.setFont (orbivex::makeDefaultFont (15.5f, juce::Font::plain));
        // Wraps to at most 8 lines and may squeeze the letters to 80 % of their width before the
        // text is cut short.
        g.drawFittedText (fact.text, panel.reduced (20, 14), juce::Justification::centred, 8, 0.8f);
    }

    void resized() override
    {
        const auto w = getWidth();
        const auto h = getHeight();
        // The maxima and minima keep sizes from going negative in a tiny window. At 820 x 900 the
        // strip is 872 high, so y is 14 + 872 - 38 = 848, the row is 772 wide, and the 150 px
        // buttons start at 24 and 646.
        const auto stripHeight = juce::jmax (0, h - 28);
        const auto buttonHeight = juce::jmin (38, stripHeight);
        const auto y = 14 + stripHeight - buttonHeight;
        const auto rowWidth = juce::jmax (0, w - 48);
        const auto buttonWidth = juce::jmin (150, rowWidth / 3);

        previousButton.setBounds (24, y, juce::jmin (rowWidth, buttonWidth), buttonHeight);
        const auto nextWidth = juce::jmin (buttonWidth, rowWidth - previousButton.getWidth());
        nextButton.setBounds (24 + rowWidth - nextWidth, y, nextWidth, buttonHeight);
    }

private:
    static void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Colour colour, float height, int style)
    {
        g.setColour (colour);
        g.setFont (orbivex::makeDefaultFont (height, style));
        g.drawFittedText (text, box, juce::Justification::centred, 1);
    }

    void step (int delta)
    {
        // Stepping can give an index one before the first entry or one past the last, so it goes
        // through wrapFactIndex() before getSpaceFact() uses it.
        dayIndex = wrapFactIndex (dayIndex + delta);
        describeEntry();
        repaint();
    }

    // Indices start at 0 and the shown days at 1, so index 0 reads "DAY 1".
    static juce::String dayLine (int index) { return "DAY " + juce::String (index + 1) + " OF " + juce::String (numSpaceFacts); }

    // Screen readers get the painted texts too.
    void describeEntry()
    {
        setTitle (dayLine (dayIndex));
        setDescription (getSpaceFact (dayIndex).text);
    }

    juce::Image aboutImage;
    int dayIndex;
    juce::TextButton previousButton;
    juce::TextButton nextButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbivexAboutContent)
};

class OrbivexAboutWindow final : public juce::DocumentWindow
{
public:
    OrbivexAboutWindow (juce::Image picture, std::function<void()> closeCallback)
        : juce::DocumentWindow ("About Orbivex", Palette::navy, juce::DocumentWindow::closeButton, true)
        , onClose (std::move (closeCallback))
    {
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        setResizeLimits (600, 700, 1100, 980);
        // The content needs a size before the window fits itself around it; placement resizes both.
        auto content = std::make_unique<OrbivexAboutContent> (std::move (picture));
        content->setSize (820, 900);
        // The window takes ownership of the content, hence release(); the true makes the window
        // size itself to the content.
        setContentOwned (content.release(), true);
    }

    ~OrbivexAboutWindow() override = default;

    // Deleting the window inside its own button callback would pull the button out from under
    // the framework, so the owner is asked to do it once the event has finished.
    void closeButtonPressed() override
    {
        // Hiding comes first because the queued callback deletes the window only if it finds it
        // hidden. It also makes the close take effect at once for the user.
        setVisible (false);

        // callAsync() takes its own copy of the function, so the callback can destroy this window,
        // and onClose with it, while it is running.
        if (onClose)
            juce::MessageManager::callAsync (onClose);
    }

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbivexAboutWindow)
};
}

//==============================================================================
OrbivexAudioProcessorEditor::OrbivexAudioProcessorEditor (OrbivexAudioProcessor& ownerProcessor)
    : juce::AudioProcessorEditor (ownerProcessor)
    , audioProcessor (ownerProcessor)
{
    // Set on the editor so that the child components inherit it. The destructor has to take it off
    // again before the member is destroyed.
    setLookAndFeel (&editorLookAndFeel);
    setResizable (true, true);

    // This already lays the still unconfigured children out once, at the minimum size.
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    // A file the framework's reader cannot take counts as unreadable: the defaults apply, and it is
    // left as it is rather than overwritten.
    if (const auto options = makeSettingsOptions(); orbivex::frameworkCanReadSettings (options.getDefaultFile()))
        settingsFile = std::make_unique<juce::PropertiesFile> (options);

    // The size is read before anything can store a new one. setSize() runs resized() and through
    // it saveEditorSize(), which does nothing yet because layoutReady is still false.
    const auto size = restoredEditorSize();
    setSize (size.x, size.y);

    bannerImage = juce::ImageCache::getFromMemory (BinaryData::orbivex_banner_png, BinaryData::orbivex_banner_pngSize);

    addAndMakeVisible (logo);

    configureLabel (brandNameLabel, "ZARNITH", 16.5f, true, Palette::mint);
    addAndMakeVisible (brandNameLabel);
    // Clicks on the brand labels fall through to the editor, whose mouseUp() treats the whole
    // brand panel as a switch between the views.
    brandNameLabel.setInterceptsMouseClicks (false, false);

    configureLabel (brandSubtitleLabel, "A  U  D  I  O", 12.0f, true, Palette::cyan.withAlpha (0.86f));
    addAndMakeVisible (brandSubtitleLabel);
    brandSubtitleLabel.setInterceptsMouseClicks (false, false);

    configureLabel (projectBpmTitleLabel, "PROJECT BPM", 13.5f, true, Palette::mist);
    addAndMakeVisible (projectBpmTitleLabel);

    // The number shown here is a starting text; the refreshDisplay() call at the end of the
    // constructor replaces it with the processor's tempo.
    configureLabel (bpmValueLabel, "120.00", 39.0f, false, Palette::cyan);
    addAndMakeVisible (bpmValueLabel);

    configureLabel (bpmUnitLabel, "BPM", 13.0f, true, Palette::mist);
    addAndMakeVisible (bpmUnitLabel);

    configureLabel (timeSourceTitleLabel, "TIME SOURCE", 13.5f, true, Palette::mist);
    addAndMakeVisible (timeSourceTitleLabel);

    configureLabel (timeSourceValueLabel, "HOST BPM", 17.0f, true, Palette::ice);
    addAndMakeVisible (timeSourceValueLabel);

    useHostToggle.setColour (juce::ToggleButton::textColourId, Palette::ice);
    addAndMakeVisible (useHostToggle);

    configureLabel (manualBpmTitleLabel, "MANUAL BPM", 13.5f, true, Palette::mist);
    addAndMakeVisible (manualBpmTitleLabel);

    manualBpmSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    manualBpmSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 84, 28);
    manualBpmSlider.setRange (20.0, 300.0, 0.01);
    manualBpmSlider.setNumDecimalPlacesToDisplay (2);
    addAndMakeVisible (manualBpmSlider);

    addAndMakeVisible (copyButton);
    copyButton.onClick = [this] { copyTableToClipboard(); };

    configureLabel (makerLabel, "ZARNITH AUDIO", 13.0f, true, Palette::cyan.withAlpha (0.82f));
    addAndMakeVisible (makerLabel);
    // Lets a right click on the label reach the editor's mouseUp(), which opens the about window.
    makerLabel.setInterceptsMouseClicks (false, false);

    configureLabel (statusLabel, {}, 13.0f, false, Palette::mist.withAlpha (0.9f), juce::Justification::centred);
    // The status line is one long sentence between two fixed footer labels, so it may be squeezed
    // to 70 % in a narrow editor.
    statusLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (statusLabel);

    configureLabel (versionLabel, "v0.1.11", 13.0f, true, Palette::mist.withAlpha (0.72f), juce::Justification::centredRight);
    addAndMakeVisible (versionLabel);

    addAndMakeVisible (timingTable);
    configureTable (timingTable, timingModel, 48);
    {
        auto& header = timingTable.getHeader();
        // The numbers are id, starting width, minimum and maximum. layOutTimingTable() and
        // placeTooltipRegions() refer to the ids, and setColumnWidth() keeps widths within the two
        // limits.
        header.addColumn ("NOTE VALUE", 1, 180, 120, 320);
        header.addColumn ("NORMAL", 2, 300, 180, 500);
        header.addColumn ("DOTTED", 3, 300, 180, 500);
        header.addColumn ("TRIPLET", 4, 300, 180, 500);
        header.addColumn ("SECONDS", 5, 170, 110, 260);
        header.setStretchToFitActive (true);
    }

    // The four regions share one bubble. Each passes itself to showTooltipBubble(), which takes
    // text and position from it, and leaving a region hides the bubble.
    for (auto* region : { &normalTooltipRegion, &dottedTooltipRegion, &tripletTooltipRegion, &secondsTooltipRegion })
    {
        addAndMakeVisible (*region);
        region->setAlwaysOnTop (true);
        region->onHover = [this] (HeaderTooltipRegion& hovered) { showTooltipBubble (hovered); };
        region->onExit = [this] { tooltipBubble.setVisible (false); };
    }

    // Added as a child but left invisible until a region is hovered. It takes no mouse clicks, so
    // it does not get between the mouse and what lies under it.
    addChildComponent (tooltipBubble);
    tooltipBubble.setInterceptsMouseClicks (false, false);
    tooltipBubble.setAlwaysOnTop (true);
    tooltipBubble.setJustificationType (juce::Justification::centred);
    tooltipBubble.setFont (makeFont (13.0f, true));
    tooltipBubble.setColour (juce::Label::backgroundColourId, juce::Colour (0xF7081720));
    tooltipBubble.setColour (juce::Label::textColourId, Palette::ice);
    tooltipBubble.setColour (juce::Label::outlineColourId, Palette::cyan.withAlpha (static_cast<juce::uint8> (158)));

    // These two texts stay fixed; the dotted and triplet ones depend on the tempo and are written
    // by refreshDisplay().
    normalTooltipRegion.text = "Are YOU normal?";
    secondsTooltipRegion.text = "A standard day contains 86,400 seconds.";

    addAndMakeVisible (noteChartTable);
    configureTable (noteChartTable, noteChartModel, 40);
    {
        auto& header = noteChartTable.getHeader();
        // Id 1 is the note name and octave n has id n + 2, so octave 4 is column 6 and octave 8 is
        // column 10. layOutNoteChartTable() counts on this numbering.
        header.addColumn ("NOTE", 1, 90, 70, 130);

        for (int octave = 0; octave <= 8; ++octave)
            header.addColumn ("OCTAVE " + juce::String (octave), octave + 2, 100, 70, 150);

        header.setStretchToFitActive (true);
    }
    noteChartTable.setVisible (false);

    // Raised once all children are added. The bubble is last in the list and so ends up above the
    // regions; the false keeps keyboard focus where it is.
    for (auto* component : std::initializer_list<juce::Component*> { &normalTooltipRegion, &dottedTooltipRegion, &tripletTooltipRegion, &secondsTooltipRegion, &tooltipBubble })
        component->toFront (false);

    // The layouts above ran before the tables had columns; without this the columns would keep their
    // starting widths and the header notes would have no area until the first user resize.
    resized();

    // From here on the controls and the parameters follow each other, and the controls take the
    // parameters' current values at once. The attachments refer to the controls and have to be
    // destroyed before them.
    useHostAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.apvts, useHostId, useHostToggle);
    manualBpmAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.apvts, manualBpmId, manualBpmSlider);

    startTimer (refreshPeriodMs);
    // Fills the read-outs now instead of one timer period later. layoutReady comes last, so that
    // the layouts run during construction cannot overwrite a stored size.
    refreshDisplay();
    layoutReady = true;
}

OrbivexAudioProcessorEditor::~OrbivexAudioProcessorEditor()
{
    // There is no settings file object when the constructor found the file unreadable, so each use
    // of it tests for null.
    if (settingsFile != nullptr)
        settingsFile->saveIfNeeded();

    aboutWindow.reset();
    // The tables are detached from their models and the editor from its look and feel before the
    // members go, so no component is left holding a pointer to a destroyed object, whatever the
    // order of destruction.
    timingTable.setModel (nullptr);
    noteChartTable.setModel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
juce::Point<int> OrbivexAudioProcessorEditor::restoredEditorSize() const
{
    auto maxHeight = maximumHeight;

    // Without a display (headless hosts, tests) there is nothing to fit, so the plain limit holds.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        maxHeight = juce::jlimit (minimumHeight, maximumHeight, display->userArea.getHeight() - 70);

    // The order of preference is plugin state, settings file, default. A saved project reopens at
    // its own size, while a new instance starts at the size last stored in the settings.
    const auto fileWidth = settingsFile != nullptr ? settingsFile->getIntValue (editorWidthKey, defaultWidth) : defaultWidth;
    const auto fileHeight = settingsFile != nullptr ? settingsFile->getIntValue (editorHeightKey, defaultHeight) : defaultHeight;

    const auto& state = audioProcessor.apvts.state;
    const auto width = static_cast<int> (state.getProperty (editorWidthKey, fileWidth));
    const auto height = static_cast<int> (state.getProperty (editorHeightKey, fileHeight));

    // Clamped on the way in as well, since a stored size may come from a larger display or hold a
    // value that is no usable size.
    return { juce::jlimit (minimumWidth, maximumWidth, width), juce::jlimit (minimumHeight, maxHeight, height) };
}

void OrbivexAudioProcessorEditor::saveEditorSize()
{
    // Skips layouts made during construction, or while the editor is not on screen, so that they
    // do not replace the size the user chose.
    if (! layoutReady || ! isShowing() || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto width = juce::jlimit (minimumWidth, maximumWidth, getWidth());
    const auto height = juce::jlimit (minimumHeight, maximumHeight, getHeight());

    auto& state = audioProcessor.apvts.state;
    // The null undo manager keeps a resize out of the undo history.
    state.setProperty (editorWidthKey, width, nullptr);
    state.setProperty (editorHeightKey, height, nullptr);

    if (settingsFile != nullptr)
    {
        settingsFile->setValue (editorWidthKey, width);
        settingsFile->setValue (editorHeightKey, height);
    }
}

//==============================================================================
void OrbivexAudioProcessorEditor::resized()
{
    saveEditorSize();

    const auto band = heightBandFor (getHeight());
    const auto compact = getHeight() < 700;
    const auto footerHeight = compact ? 26 : 32;
    const auto footerGap = compact ? 2 : 6;

    // At 1180 x 860 the margins leave 824 px of height: 178 banner, 14 gap, 132 strip, 18 gap,
    // then 32 footer and 6 gap from the bottom. The remaining 444 go to the table, the part that
    // absorbs changes in height.
    auto area = getLocalBounds().reduced (outerMargin);
    bannerArea = area.removeFromTop (bannerHeight);
    area.removeFromTop (band.gapBelowBanner);
    controlStripArea = area.removeFromTop (band.stripHeight);
    area.removeFromTop (band.gapBelowStrip);
    footerArea = area.removeFromBottom (footerHeight);
    area.removeFromBottom (footerGap);
    tablePanelArea = area;

    // Four panels have fixed widths and the manual tempo panel takes the rest. With the gaps they
    // use 802 px, which leaves 186 at the minimum editor width of 1040 and 326 at 1180.
    auto strip = controlStripArea.reduced (stripInset);
    brandPanelArea = strip.removeFromLeft (brandPanelWidth);
    strip.removeFromLeft (panelGap);
    projectBpmPanelArea = strip.removeFromLeft (readoutPanelWidth);
    strip.removeFromLeft (panelGap);
    timeSourcePanelArea = strip.removeFromLeft (readoutPanelWidth);
    strip.removeFromLeft (panelGap);
    copyPanelArea = strip.removeFromRight (copyPanelWidth);
    strip.removeFromRight (panelGap);
    manualBpmPanelArea = strip;

    auto brand = brandPanelArea.reduced (10);
    logo.setBounds (brand.removeFromLeft (86));
    brand.removeFromLeft (5);
    // Centres the two labels, 28 + 22 = 50 px together, but with at least 18 px above them. In the
    // lowest band 72 px are left, so the centred gap of 11 becomes 18 and the labels still fit.
    brand.removeFromTop (juce::jmax (18, (brand.getHeight() - 50) / 2));
    brandNameLabel.setBounds (brand.removeFromTop (28));
    brandSubtitleLabel.setBounds (brand.removeFromTop (22));

    auto tempo = projectBpmPanelArea.reduced (15, 12);
    projectBpmTitleLabel.setBounds (tempo.removeFromTop (22));
    auto tempoRow = tempo.removeFromTop (62);
    // The unit is cut from the right before the number takes the rest, and moved down 14 px to sit
    // lower beside the large figures.
    bpmUnitLabel.setBounds (tempoRow.removeFromRight (40).translated (0, 14));
    bpmValueLabel.setBounds (tempoRow);

    auto source = timeSourcePanelArea.reduced (15, 12);
    timeSourceTitleLabel.setBounds (source.removeFromTop (22));
    timeSourceValueLabel.setBounds (source.removeFromTop (31));
    source.removeFromTop (4);
    useHostToggle.setBounds (source.removeFromTop (28));

    auto manual = manualBpmPanelArea.reduced (15, 12);
    manualBpmTitleLabel.setBounds (manual.removeFromTop (23));
    // Centres the 34 px slider in the height below the title, with no less than 5 px between them.
    manual.removeFromTop (juce::jmax (5, (manual.getHeight() - 34) / 2));
    manualBpmSlider.setBounds (manual.removeFromTop (34));

    copyButton.setBounds (copyPanelArea.reduced (10, band.copyButtonInset));

    // One pixel in, which leaves the panel's outline visible. Both tables get the same bounds, as
    // one replaces the other when the view changes.
    const auto tableBounds = tablePanelArea.reduced (1);
    timingTable.setBounds (tableBounds);
    noteChartTable.setBounds (tableBounds);

    auto footer = footerArea;
    makerLabel.setBounds (footer.removeFromLeft (230));
    versionLabel.setBounds (footer.removeFromRight (78));
    statusLabel.setBounds (footer);

    // The order matters: fitting the rows needs the table bounds set above, and the header notes
    // read the column widths that layOutTimingTable() sets.
    layOutTimingTable();
    placeTooltipRegions();
    timingTable.updateContent();
    layOutNoteChartTable();
    noteChartTable.updateContent();
}

void OrbivexAudioProcessorEditor::layOutTimingTable()
{
    // The 2 px are the table's outline on both sides, and the floor of 400 covers layouts with a
    // table that has no width yet. At 1180 x 860 this gives 1142 - 12 - 2 = 1128, an edge of 158,
    // an inner width of 812 and a third of 270.
    const auto w = juce::jmax (400, timingTable.getWidth() - fitRows (timingTable, timingRowCount, 42, 62) - 2);
    const auto edge = juce::roundToInt (static_cast<float> (w) * 0.14f);
    const auto inner = w - 2 * edge;
    const auto third = inner / 3;

    auto& header = timingTable.getHeader();
    // Set from left to right because a header with stretch-to-fit active refits the columns to the
    // right of the one being set. The triplet column takes what the division by three leaves over,
    // here 272 instead of 270.
    header.setColumnWidth (1, edge);
    header.setColumnWidth (2, third);
    header.setColumnWidth (3, third);
    header.setColumnWidth (4, inner - 2 * third);
    header.setColumnWidth (5, edge);
}

void OrbivexAudioProcessorEditor::layOutNoteChartTable()
{
    // At 1180 x 860 the width is again 1128: the note column gets 90, the octaves 1038 / 9 = 115
    // each, and the last octave takes the remainder, 1128 - 90 - 920 = 118.
    const auto w = juce::jmax (700, noteChartTable.getWidth() - fitRows (noteChartTable, chartRowCount, 34, 48) - 2);
    const auto note = juce::jlimit (72, 100, juce::roundToInt (static_cast<float> (w) * 0.08f));
    const auto octave = (w - note) / 9;

    auto& header = noteChartTable.getHeader();
    header.setColumnWidth (1, note);

    for (int id = 2; id <= 9; ++id)
        header.setColumnWidth (id, octave);

    header.setColumnWidth (10, w - note - 8 * octave);
}

void OrbivexAudioProcessorEditor::placeTooltipRegions()
{
    const auto& header = timingTable.getHeader();
    const auto y = timingTable.getY();
    const auto h = header.getHeight();
    auto x = timingTable.getX() + header.getColumnWidth (1);

    // Listed in column order, because x moves on by each column's width in turn and starts after
    // the note value column. A new or moved column has to be reflected here.
    const std::pair<HeaderTooltipRegion*, int> regions[] = {
        { &normalTooltipRegion, 2 },
        { &dottedTooltipRegion, 3 },
        { &tripletTooltipRegion, 4 },
        { &secondsTooltipRegion, 5 },
    };

    const auto timingShown = currentView == EditorView::timing;

    for (const auto& [region, columnId] : regions)
    {
        const auto width = header.getColumnWidth (columnId);
        region->setBounds (x, y, width, h);
        x += width;

        region->setVisible (timingShown);

        if (timingShown)
            region->toFront (false);
    }
}

void OrbivexAudioProcessorEditor::showTooltipBubble (const HeaderTooltipRegion& region)
{
    if (currentView == EditorView::noteChart || region.text.isEmpty())
        return;

    tooltipBubble.setText (region.text, juce::dontSendNotification);

    // Estimates the width from the character count instead of measuring the text. The 39
    // characters of the seconds note give 307 px, while the 15 of the normal one give 139, raised
    // to 170.
    const auto width = juce::jlimit (170, 340, 7 * region.text.length() + 34);
    const auto r = region.getBounds();

    auto x = r.getX() + r.getWidth() / 2 - width / 2;
    // Keeps the bubble 8 px away from both sides. At 1180 x 860 the seconds column would put a 307
    // px bubble at 915; the limit moves it to 865, so that it ends at 1172.
    x = limitFromBelowFirst (x, bubbleMargin, bubbleMargin + juce::jmax (0, getWidth() - 2 * bubbleMargin) - width);

    // 33 is the 3 px gap plus the 30 px bubble. The bubble goes above the header if it would come
    // closer than 4 px to the bottom of the table panel.
    const auto fitsBelow = r.getBottom() + 33 <= tablePanelArea.getBottom() - 4;
    auto y = fitsBelow ? r.getBottom() + 3 : r.getY() - 33;
    y = limitFromBelowFirst (y, bubbleMargin, bubbleMargin + juce::jmax (0, getHeight() - 2 * bubbleMargin) - bubbleHeight);

    tooltipBubble.setBounds (x, y, width, bubbleHeight);
    tooltipBubble.setVisible (true);
    tooltipBubble.toFront (false);
}

//==============================================================================
void OrbivexAudioProcessorEditor::timerCallback()
{
    // The button's text changes back on the step from 1 to 0 alone. Copying again before that
    // refills the counter, which extends the message.
    if (copiedTicksRemaining > 0)
    {
        --copiedTicksRemaining;

        if (copiedTicksRemaining == 0)
            copyButton.setButtonText ("COPY TABLE");
    }

    refreshDisplay();
}

void OrbivexAudioProcessorEditor::refreshDisplay()
{
    const auto bpm = audioProcessor.getEffectiveBpm();

    const auto hostSelected = audioProcessor.isUsingHostBpm();

    bpmValueLabel.setText (juce::String (bpm, 2), juce::dontSendNotification);

    timeSourceValueLabel.setText (hostSelected ? "HOST BPM" : "MANUAL BPM", juce::dontSendNotification);
    timeSourceValueLabel.setColour (juce::Label::textColourId, hostSelected ? Palette::mint : Palette::amber);

    // With the host as source the manual tempo is not the one in use, so its slider is locked and
    // dimmed along with its title.
    manualBpmSlider.setEnabled (! hostSelected);
    manualBpmSlider.setAlpha (hostSelected ? 0.42f : 1.0f);
    manualBpmTitleLabel.setAlpha (hostSelected ? 0.58f : 1.0f);

    // A dotted note lasts 1.5 times as long as the plain one, so it matches a plain note at two
    // thirds of the tempo; a triplet lasts two thirds as long and matches 1.5 times the tempo. At
    // 120 BPM the texts say 80.00 and 180.00.
    dottedTooltipRegion.text = "Equivalent BPM: " + juce::String (bpm * 0.6666666666666666, 2) + " BPM";
    tripletTooltipRegion.text = "Equivalent BPM: " + juce::String (bpm * 1.5, 2) + " BPM";

    if (currentView == EditorView::noteChart)
        statusLabel.setText ("Note Frequency Chart   |   A4 = 440 Hz   |   click banner/logo to return", juce::dontSendNotification);
    else
        statusLabel.setText ("Straight  |  dotted  |  triplet values from " + juce::String (bpm, 2) + " BPM   |   click banner/logo for Note Chart", juce::dontSendNotification);

    // Repainting the tables every tick would repaint the starry background under them too; at a
    // steady tempo nothing in them changes, so they are only refreshed when their rows are rebuilt.
    if (timingModel.setBpm (bpm))
    {
        timingTable.updateContent();
        timingTable.repaint();
    }
}

void OrbivexAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    // Converted to the editor's coordinates, because the areas tested below are in those,
    // whichever component the event came from.
    const auto position = event.getEventRelativeTo (this).getPosition();

    // During mouseUp the modifiers still include the button being released, so they can tell left
    // from right. The return keeps a right click from going on to the view switch.
    if (event.mods.isRightButtonDown() && makerLabel.getBounds().contains (position))
    {
        showAboutWindow();
        return;
    }

    if (event.mods.isLeftButtonDown() && (bannerArea.contains (position) || brandPanelArea.contains (position)))
        toggleView();
}

void OrbivexAudioProcessorEditor::toggleView()
{
    // Hidden directly, since the region under the mouse is about to disappear and its exit
    // callback may not come in time.
    tooltipBubble.setVisible (false);
    currentView = currentView == EditorView::timing ? EditorView::noteChart : EditorView::timing;

    const auto timingShown = currentView == EditorView::timing;

    timingTable.setVisible (timingShown);
    timingTable.setEnabled (timingShown);
    timingTable.deselectAllRows();

    noteChartTable.setVisible (! timingShown);
    noteChartTable.setEnabled (! timingShown);
    noteChartTable.deselectAllRows();

    for (auto* region : { &normalTooltipRegion, &dottedTooltipRegion, &tripletTooltipRegion, &secondsTooltipRegion })
        region->setVisible (timingShown);

    // The status line depends on the view and would otherwise keep the old text until the next
    // timer tick.
    refreshDisplay();
    repaint();
}

void OrbivexAudioProcessorEditor::copyTableToClipboard()
{
    // The timing text is built from the tempo at the moment of the click rather than read from the
    // table's rows; the chart's text needs no tempo.
    const auto text = currentView == EditorView::noteChart ? noteChartText() : timingTableText (audioProcessor.getEffectiveBpm());
    juce::SystemClipboard::copyTextToClipboard (text);

    copiedTicksRemaining = copiedTicks;
    copyButton.setButtonText ("COPIED");
}

//==============================================================================
void OrbivexAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Painting goes from back to front: background, stars, frame, banner, control panels, table
    // panel and footer line. Child components are drawn over all of it afterwards.
    g.setGradientFill (juce::ColourGradient (backgroundTop, 0.0f, 0.0f, Palette::abyss, static_cast<float> (w), static_cast<float> (h), false));
    g.fillAll();

    // A fixed pattern rather than random stars, so the same size always shows the same sky.
    if (w > 0 && h > 0)
    {
        for (int i = 0; i < 46; ++i)
        {
            // The remainders wrap the positions into the editor and would divide by zero without
            // the size test. At 1180 x 860 star 0 is at (37, 19), and star 8 at (49, 683), since
            // 1229 wraps to 49. Diameters cycle through 0.7, 1.05 and 1.4, and every seventh star
            // is violet.
            const auto x = static_cast<float> ((149 * i + 37) % w);
            const auto y = static_cast<float> ((83 * i + 19) % h);
            const auto size = static_cast<float> (i % 3) * 0.35f + 0.7f;
            const auto base = i % 7 == 0 ? Palette::violet : Palette::cyan;
            g.setColour (base.withAlpha (static_cast<float> (i % 4) * 0.01f + 0.035f));
            g.fillEllipse (x, y, size, size);
        }
    }

    g.setColour (Palette::cyan.withAlpha (static_cast<juce::uint8> (43)));
    // The offset of 4.5 at each side centres the 1 px line on a row of pixels, which keeps it
    // sharp.
    g.drawRoundedRectangle (4.5f, 4.5f, static_cast<float> (juce::jmax (0, w - 9)), static_cast<float> (juce::jmax (0, h - 9)), 13.0f, 1.0f);

    if (bannerArea.getWidth() > 0 && bannerArea.getHeight() > 0)
    {
        const auto banner = bannerArea.toFloat();
        const auto inner = banner.reduced (2.0f);

        g.setColour (bannerBacking);
        g.fillRoundedRectangle (banner, 12.0f);

        {
            // The rounded clip lasts until the end of this block. Without the restore, the
            // outlines and panels drawn later would be cut off by the banner's shape.
            juce::Graphics::ScopedSaveState saved (g);

            juce::Path clip;
            clip.addRoundedRectangle (inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), 10.0f, 10.0f, true, true, true, true);
            g.reduceClipRegion (clip);

            if (bannerImage.isValid() && inner.getWidth() > 0.0f && inner.getHeight() > 0.0f)
                drawBannerImage (g, bannerImage, inner);

            // Clear down to the banner's middle, then darkening to about 28 % at the bottom edge.
            // It is drawn inside the clip so that its square corners do not show.
            g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, banner.getX(), banner.getY() + banner.getHeight() * 0.5f, Palette::abyss.withAlpha (static_cast<juce::uint8> (71)), banner.getX(), banner.getBottom(), false));
            g.fillRect (banner);
        }

        g.setColour (Palette::cyan.withAlpha (static_cast<juce::uint8> (87)));
        g.drawRoundedRectangle (banner.reduced (0.5f), 12.0f, 1.0f);

        g.setColour (Palette::mint.withAlpha (static_cast<juce::uint8> (28)));
        g.drawRoundedRectangle (banner.reduced (3.0f), 9.0f, 1.0f);
    }

    drawPanel (g, controlStripArea, 12.0f);

    // Drawn after the strip because the five panels lie on top of it.
    for (const auto& panel : { brandPanelArea, projectBpmPanelArea, timeSourcePanelArea, manualBpmPanelArea, copyPanelArea })
        drawPanel (g, panel, 9.0f);

    const auto tablePanel = tablePanelArea.toFloat();
    g.setColour (Palette::navy.withAlpha (static_cast<juce::uint8> (209)));
    g.fillRoundedRectangle (tablePanel, 12.0f);
    g.setColour (Palette::cyan.withAlpha (static_cast<juce::uint8> (51)));
    g.drawRoundedRectangle (tablePanel.reduced (0.5f), 12.0f, 1.0f);

    const auto footer = footerArea.toFloat();
    g.setColour (Palette::cyan.withAlpha (static_cast<juce::uint8> (33)));
    g.drawLine (footer.getX(), footer.getY(), footer.getRight(), footer.getY(), 1.0f);
}

juce::Rectangle<float> OrbivexAudioProcessorEditor::bannerSourceArea (juce::Rectangle<float> destination, int pictureWidth, int pictureHeight)
{
    // An empty result for an empty destination or picture also keeps the divisions below away from
    // zero.
    if (destination.getWidth() <= 0.0f || destination.getHeight() <= 0.0f || pictureWidth <= 0 || pictureHeight <= 0)
        return {};

    const auto pw = static_cast<float> (pictureWidth);
    const auto ph = static_cast<float> (pictureHeight);

    // The picture is designed in 2048 x 430 units; 1140 px of banner show 1800 of them.
    const auto scale = pw * 0.00048828125f;

    auto cropWidth = (destination.getWidth() / 1140.0f) * (scale * 1800.0f);
    // A wider banner shows more of the picture rather than enlarging it, until the whole width is
    // in use. At 1560 px the formula asks for 2463 of 2048, so the crop stays at 2048 and starts
    // at 0.
    cropWidth = cropWidth < 1.0f ? 1.0f : juce::jmin (cropWidth, pw);

    auto cropHeight = cropWidth / (destination.getWidth() / destination.getHeight());
    cropHeight = cropHeight < 1.0f ? 1.0f : juce::jmin (cropHeight, ph);

    // Centred on the middle of the design, unit 1024 across and 215 down, and then held inside the
    // picture so that the crop does not reach past an edge.
    auto cropX = scale * 1024.0f - cropWidth * 0.5f;
    cropX = cropX < 0.0f ? 0.0f : juce::jmin (cropX, pw - cropWidth);

    auto cropY = (ph / 430.0f) * 215.0f - cropHeight * 0.5f;
    cropY = cropY < 0.0f ? 0.0f : juce::jmin (cropY, ph - cropHeight);

    return { cropX, cropY, cropWidth, cropHeight };
}

namespace
{
void drawBannerImage (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> destination)
{
    if (! picture.isValid() || destination.getWidth() <= 0.0f || destination.getHeight() <= 0.0f || picture.getWidth() <= 0 || picture.getHeight() <= 0)
        return;

    const auto source = OrbivexAudioProcessorEditor::bannerSourceArea (destination, picture.getWidth(), picture.getHeight());

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // This overload takes whole pixels, so both rectangles are rounded, destination first and
    // source second.
    g.drawImage (picture,
                 juce::roundToInt (destination.getX()),
                 juce::roundToInt (destination.getY()),
                 juce::roundToInt (destination.getWidth()),
                 juce::roundToInt (destination.getHeight()),
                 juce::roundToInt (source.getX()),
                 juce::roundToInt (source.getY()),
                 juce::roundToInt (source.getWidth()),
                 juce::roundToInt (source.getHeight()));
}
}

//==============================================================================
void OrbivexAudioProcessorEditor::showAboutWindow()
{
    // Also covers a window that was just closed and is waiting for its queued deletion: making it
    // visible again causes the callback to leave it alone.
    if (aboutWindow != nullptr)
    {
        aboutWindow->setVisible (true);
        aboutWindow->toFront (true);
        return;
    }

    auto picture = juce::ImageCache::getFromMemory (BinaryData::orbivex_about_space_png, BinaryData::orbivex_about_space_pngSize);

    // The close is queued; by the time it runs the editor may be gone, or the window shown again.
    auto closeCallback = [safeEditor = juce::Component::SafePointer<OrbivexAudioProcessorEditor> (this)] {
        // The SafePointer turns null when the editor is destroyed, so it has to be tested before
        // aboutWindow is reached through it.
        if (safeEditor != nullptr && safeEditor->aboutWindow != nullptr && ! safeEditor->aboutWindow->isVisible())
            safeEditor->aboutWindow.reset();
    };

    aboutWindow = std::make_unique<OrbivexAboutWindow> (std::move (picture), std::move (closeCallback));

    const auto editorBounds = getScreenBounds();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Prefers the display the editor is on, then the primary one. Without either, the work area is
    // the editor's own surroundings, 40 px larger on each side.
    const auto* display = displays.getDisplayForRect (editorBounds);

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    const auto workArea = display != nullptr ? display->userArea : editorBounds.expanded (40);
    // A 1366 x 728 work area gives 820 x 700, since 668 is raised to the lower limit. Fitting that
    // into the area less 20 px on each side then cuts the height to 688.
    const auto width = juce::jlimit (600, 820, workArea.getWidth() - 60);
    const auto height = juce::jlimit (700, 900, workArea.getHeight() - 60);
    const juce::Rectangle<int> centred (editorBounds.getX() + editorBounds.getWidth() / 2 - width / 2,
                                        editorBounds.getY() + editorBounds.getHeight() / 2 - height / 2,
                                        width,
                                        height);

    // Placed by the program, so on a small display the window may be below its own resize minimum.
    aboutWindow->setBounds (centred.constrainedWithin (workArea.reduced (20)));
    aboutWindow->setVisible (true);
    aboutWindow->toFront (true);
}
