#include "editor/OrbivexAudioProcessorEditor.h"

#include "core/NoteChart.h"
#include "core/TimingCalculator.h"
#include "editor/EditorBackdrop.h"
#include "editor/EditorLayout.h"
#include "editor/EditorSettings.h"
#include "editor/EmbeddedTypefaces.h"
#include "editor/JuceCompat.h"
#include "editor/OrbivexAboutWindow.h"
#include "editor/Palette.h"
#include "editor/SharedArtwork.h"
#include "editor/TableColumns.h"
#include "plugin/ParameterIds.h"
#include "state/SettingsFileGuard.h"

namespace
{
constexpr int refreshPeriodMs = 66;
constexpr int copiedTicks = 18;
constexpr float stripCornerSize = 12.0f;
constexpr float panelCornerSize = 9.0f;
constexpr int bannerLayerMargin = 2;

// Whether a window is minimised is a round trip to the X server, which a tick must not cost.
constexpr int minimisedCheckTicks = 30;

juce::Font makeFont (float height, bool bold)
{
    return makeDefaultFont (height, bold ? juce::Font::bold : juce::Font::plain);
}

void configureLabel (juce::Label& label, const juce::String& text, float fontHeight, bool bold, juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeFont (fontHeight, bold));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

// Row heights and column widths as the layout gives them, the columns taken in their table's order.
template <size_t numColumns>
void applyTableLayout (juce::TableListBox& table, const EditorLayout::Table& layout, const std::array<TableColumns::Column, numColumns>& columns)
{
    table.setRowHeight (layout.rowHeight);
    table.getVerticalScrollBar().setSingleStepSize (layout.rowHeight);

    auto& header = table.getHeader();

    for (size_t i = 0; i < numColumns && i < layout.columnWidths.size(); ++i)
        header.setColumnWidth (columns[i].id, layout.columnWidths[i]);
}

void configureTable (juce::TableListBox& table, juce::TableListBoxModel& model, int rowHeight)
{
    table.setModel (&model);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setColour (juce::ListBox::outlineColourId, Palette::cyan.withAlpha (0.2f));
    table.setOutlineThickness (1);
    table.setHeaderHeight (EditorLayout::headerHeight);
    table.setRowHeight (rowHeight);
    table.setMouseClickGrabsKeyboardFocus (false);
    table.setMultipleSelectionEnabled (false);

    auto* viewport = table.getViewport();
    viewport->setScrollBarsShown (true, false, true, false);
    viewport->setScrollBarThickness (EditorLayout::scrollBarThickness);

    auto& scrollBar = table.getVerticalScrollBar();
    scrollBar.setAutoHide (true);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, Palette::cyan.withAlpha (0.78f));
    scrollBar.setColour (juce::ScrollBar::trackColourId, Palette::navy.brighter (0.05f));
}

// Component::isShowing without asking the window system whether the window is minimised.
bool isShownInAWindow (const juce::Component& component)
{
    auto* top = &component;

    for (; top->getParentComponent() != nullptr; top = top->getParentComponent())
        if (! top->isVisible())
            return false;

    return top->isVisible() && top->isOnDesktop();
}

}

//==============================================================================
OrbivexAudioProcessorEditor::OrbivexAudioProcessorEditor (OrbivexAudioProcessor& ownerProcessor)
    : juce::AudioProcessorEditor (ownerProcessor)
    , audioProcessor (ownerProcessor)
{
    setLookAndFeel (&editorLookAndFeel);
    setResizable (true, true);

    // This already lays the still unconfigured children out once, at the minimum size.
    setResizeLimits (EditorLayout::minimumWidth, EditorLayout::minimumHeight, EditorLayout::maximumWidth, EditorLayout::maximumHeight);

    // A file the framework must not read is moved aside for the user, and a new one starts from the
    // defaults; where it cannot be moved, the editor runs without the file rather than read it.
    if (const auto options = EditorSettings::makeSettingsOptions(); const auto file = settingsFileToOpen (EditorSettings::settingsFilePlace (options)))
        settingsFile = std::make_unique<juce::PropertiesFile> (*file, options);

    // Decoded while the editor is built; the first paint needs it.
    SharedArtwork::getInstance()->prepareBanner();

    const auto size = restoredEditorSize();
    setSize (size.x, size.y);

    addAndMakeVisible (logo);

    configureLabel (brandNameLabel, "ZARNITH", 16.5f, true, Palette::mint);
    addAndMakeVisible (brandNameLabel);
    brandNameLabel.setInterceptsMouseClicks (false, false);

    configureLabel (brandSubtitleLabel, "A  U  D  I  O", 12.0f, true, Palette::cyan.withAlpha (0.86f));
    addAndMakeVisible (brandSubtitleLabel);
    brandSubtitleLabel.setInterceptsMouseClicks (false, false);

    configureLabel (projectBpmTitleLabel, "PROJECT BPM", 13.5f, true, Palette::mist);
    addAndMakeVisible (projectBpmTitleLabel);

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
    // Range, interval and text come from the parameter once attached.
    manualBpmSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, EditorLayout::sliderTextBoxWidth, EditorLayout::sliderTextBoxHeight);
    addAndMakeVisible (manualBpmSlider);

    addAndMakeVisible (copyButton);
    copyButton.onClick = [this] { copyTableToClipboard(); };

    configureLabel (makerLabel, "ZARNITH AUDIO", 13.0f, true, Palette::cyan.withAlpha (0.82f));
    addAndMakeVisible (makerLabel);
    makerLabel.setInterceptsMouseClicks (false, false);

    configureLabel (statusLabel, {}, 13.0f, false, Palette::mist.withAlpha (0.9f), juce::Justification::centred);
    statusLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (statusLabel);

    configureLabel (versionLabel, "v" JucePlugin_VersionString, 13.0f, true, Palette::mist.withAlpha (0.72f), juce::Justification::centredRight);
    addAndMakeVisible (versionLabel);

    addAndMakeVisible (timingTable);
    configureTable (timingTable, timingModel, 48);
    TableColumns::addTo (timingTable.getHeader(), TableColumns::timing());

    for (auto* region : tooltipRegions())
    {
        addAndMakeVisible (*region);
        region->setAlwaysOnTop (true);
        region->onHover = [this] (HeaderTooltipRegion& hovered) { showTooltipBubble (hovered); };
        region->onExit = [this] { tooltipBubble.setVisible (false); };
    }

    addChildComponent (tooltipBubble);
    tooltipBubble.setInterceptsMouseClicks (false, false);
    tooltipBubble.setAlwaysOnTop (true);
    tooltipBubble.setJustificationType (juce::Justification::centred);
    tooltipBubble.setFont (makeFont (13.0f, true));
    tooltipBubble.setColour (juce::Label::backgroundColourId, Palette::tooltipBackground);
    tooltipBubble.setColour (juce::Label::textColourId, Palette::ice);
    tooltipBubble.setColour (juce::Label::outlineColourId, Palette::cyan.withAlpha (static_cast<juce::uint8> (158)));

    normalTooltipRegion.text = "Are YOU normal?";
    secondsTooltipRegion.text = "A standard day contains 86,400 seconds.";

    addAndMakeVisible (noteChartTable);
    configureTable (noteChartTable, noteChartModel, 40);
    TableColumns::addTo (noteChartTable.getHeader(), TableColumns::noteChart());
    noteChartTable.setVisible (false);

    for (auto* region : tooltipRegions())
        region->toFront (false);

    tooltipBubble.toFront (false);

    // The layouts above ran before the tables had columns; without this the columns would keep their
    // starting widths and the header notes would have no area until the first user resize.
    resized();

    useHostAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.apvts, ParameterIds::useHost, useHostToggle);
    manualBpmAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.apvts, ParameterIds::manualBpm, manualBpmSlider);

    startTimer (refreshPeriodMs);
    refreshDisplay();
    layoutReady = true;
}

OrbivexAudioProcessorEditor::~OrbivexAudioProcessorEditor()
{
    if (settingsFile != nullptr)
        settingsFile->saveIfNeeded();

    aboutWindow.reset();
    timingTable.setModel (nullptr);
    noteChartTable.setModel (nullptr);
    setLookAndFeel (nullptr);

    backdrop.reset();
    SharedArtwork::getInstance()->releaseUnusedBackdrop();
}

//==============================================================================
juce::Point<int> OrbivexAudioProcessorEditor::restoredEditorSize() const
{
    return EditorSettings::restoredSize (audioProcessor.getEditorSize(), settingsFile.get());
}

void OrbivexAudioProcessorEditor::saveEditorSize()
{
    if (! layoutReady || ! isShowing() || getWidth() <= 0 || getHeight() <= 0)
        return;

    EditorSettings::storeSize (audioProcessor, settingsFile.get(), getWidth(), getHeight());
}

//==============================================================================
void OrbivexAudioProcessorEditor::resized()
{
    saveEditorSize();

    layout = EditorLayout::forSize (getWidth(), getHeight());

    logo.setBounds (layout.logo);
    brandNameLabel.setBounds (layout.brandName);
    brandSubtitleLabel.setBounds (layout.brandSubtitle);
    projectBpmTitleLabel.setBounds (layout.projectBpmTitle);
    bpmUnitLabel.setBounds (layout.bpmUnit);
    bpmValueLabel.setBounds (layout.bpmValue);
    timeSourceTitleLabel.setBounds (layout.timeSourceTitle);
    timeSourceValueLabel.setBounds (layout.timeSourceValue);
    useHostToggle.setBounds (layout.useHostToggle);
    manualBpmTitleLabel.setBounds (layout.manualBpmTitle);
    manualBpmSlider.setBounds (layout.manualBpmSlider);
    copyButton.setBounds (layout.copyButton);
    timingTable.setBounds (layout.table);
    noteChartTable.setBounds (layout.table);
    makerLabel.setBounds (layout.maker);
    versionLabel.setBounds (layout.version);
    statusLabel.setBounds (layout.status);

    applyTableLayout (timingTable, layout.timing, TableColumns::timing());
    placeTooltipRegions();
    timingTable.updateContent();
    applyTableLayout (noteChartTable, layout.noteChart, TableColumns::noteChart());
    noteChartTable.updateContent();
}

std::array<HeaderTooltipRegion*, 4> OrbivexAudioProcessorEditor::tooltipRegions() noexcept
{
    return { &normalTooltipRegion, &dottedTooltipRegion, &tripletTooltipRegion, &secondsTooltipRegion };
}

void OrbivexAudioProcessorEditor::placeTooltipRegions()
{
    const auto timingShown = currentView == EditorView::timing;
    size_t index = 0;

    for (auto* region : tooltipRegions())
    {
        region->setBounds (layout.headerRegions[index++]);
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

    tooltipBubble.setBounds (EditorLayout::tooltipBubble (region.getBounds(), region.text.length(), layout.tablePanelArea, getWidth(), getHeight()));
    tooltipBubble.setVisible (true);
    tooltipBubble.toFront (false);
}

//==============================================================================
void OrbivexAudioProcessorEditor::timerCallback()
{
    // A hidden editor needs no backdrop; it is drawn again when the editor shows. A minimised window
    // is looked for now and then only.
    if (backdrop.isHeld())
    {
        const auto minimisedCheckDue = ++ticksSinceMinimisedCheck >= minimisedCheckTicks;

        if (minimisedCheckDue)
            ticksSinceMinimisedCheck = 0;

        if (! isShownInAWindow (*this) || (minimisedCheckDue && ! isShowing()))
        {
            backdrop.reset();
            SharedArtwork::getInstance()->releaseUnusedBackdrop();
        }
    }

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
    const auto bpm = shownBpm (audioProcessor.getEffectiveBpm());
    const auto hostSelected = audioProcessor.isUsingHostBpm();

    // At a steady tempo nothing shown changes: such a tick builds no text and looks at no table.
    const Readouts readouts { bpm, hostSelected, currentView };

    if (std::exchange (shownReadouts, readouts) == readouts)
        return;

    bpmValueLabel.setText (juce::String (bpm, 2), juce::dontSendNotification);

    timeSourceValueLabel.setText (hostSelected ? "HOST BPM" : "MANUAL BPM", juce::dontSendNotification);
    timeSourceValueLabel.setColour (juce::Label::textColourId, hostSelected ? Palette::mint : Palette::amber);

    manualBpmSlider.setEnabled (! hostSelected);
    manualBpmSlider.setAlpha (hostSelected ? 0.42f : 1.0f);
    manualBpmTitleLabel.setAlpha (hostSelected ? 0.58f : 1.0f);

    dottedTooltipRegion.text = "Equivalent BPM: " + juce::String (bpm * 0.6666666666666666, 2) + " BPM";
    tripletTooltipRegion.text = "Equivalent BPM: " + juce::String (bpm * 1.5, 2) + " BPM";

    if (currentView == EditorView::noteChart)
        statusLabel.setText ("Note Frequency Chart   |   A4 = 440 Hz   |   click banner/logo to return", juce::dontSendNotification);
    else
        statusLabel.setText ("Straight  |  dotted  |  triplet values from " + juce::String (bpm, 2) + " BPM   |   click banner/logo for Note Chart", juce::dontSendNotification);

    // Repainting the tables every tick would repaint the starry background under them too; at a
    // steady tempo nothing in them changes, so they are only refreshed when their rows are rebuilt,
    // and then only where a value's text was or now is: the header, the note names, the stripes and
    // the rules stay as they are. The old texts are where the table's layout puts them now.
    if (const auto texts = valueTextsLayout(); ! (texts == shownValueTextsLayout))
    {
        shownValueTexts = valueTexts();
        shownValueTextsLayout = texts;
    }

    if (timingModel.setBpm (bpm))
    {
        timingTable.updateContent();
        auto now = valueTexts();

        for (const auto& area : valueTextRepaints (shownValueTexts, now))
            repaint (area);

        shownValueTexts = std::move (now);
    }
}

OrbivexAudioProcessorEditor::ValueTextsLayout OrbivexAudioProcessorEditor::valueTextsLayout()
{
    ValueTextsLayout texts;

    if (! timingTable.isVisible())
        return texts;

    const auto* rows = timingTable.getViewport();
    auto& header = timingTable.getHeader();
    texts.rows = rows->getBounds() + timingTable.getPosition();
    texts.viewPosition = rows->getViewPosition();
    texts.rowHeight = timingTable.getRowHeight();
    texts.numRows = timingModel.getNumRows();

    for (int index = 1; index <= static_cast<int> (texts.columns.size()); ++index)
    {
        const auto column = header.getColumnPosition (index);
        texts.columns[static_cast<size_t> (index - 1)] = { column.getX(), column.getRight() };
    }

    return texts;
}

std::vector<juce::Rectangle<int>> OrbivexAudioProcessorEditor::valueTexts()
{
    std::vector<juce::Rectangle<int>> areas;
    const auto texts = valueTextsLayout();

    if (texts.rows.isEmpty())
        return areas;

    auto& header = timingTable.getHeader();
    const auto origin = texts.rows.getPosition() - texts.viewPosition;

    for (int row = 0; row < texts.numRows; ++row)
    {
        for (int index = 1; index <= static_cast<int> (texts.columns.size()); ++index)
        {
            const auto column = texts.columns[static_cast<size_t> (index - 1)];
            const auto text = timingModel.getTextBounds (row, header.getColumnIdOfIndex (index, true), column.getLength(), texts.rowHeight);
            areas.push_back ((text + origin + juce::Point<int> (column.getStart(), row * texts.rowHeight)).getIntersection (texts.rows));
        }
    }

    return areas;
}

std::vector<juce::Rectangle<int>> OrbivexAudioProcessorEditor::valueTextRepaints (const std::vector<juce::Rectangle<int>>& before, const std::vector<juce::Rectangle<int>>& after)
{
    if (before.size() != after.size())
    {
        auto all = before;
        all.insert (all.end(), after.begin(), after.end());
        return all;
    }

    std::vector<juce::Rectangle<int>> areas;

    for (size_t i = 0; i < before.size(); ++i)
        areas.push_back (before[i].isEmpty() ? after[i] : (after[i].isEmpty() ? before[i] : before[i].getUnion (after[i])));

    return areas;
}

void OrbivexAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();

    if (event.mods.isRightButtonDown() && makerLabel.getBounds().contains (position))
    {
        showAboutWindow();
        return;
    }

    if (event.mods.isLeftButtonDown() && (layout.bannerArea.contains (position) || layout.brandPanelArea.contains (position)))
        toggleView();
}

void OrbivexAudioProcessorEditor::toggleView()
{
    tooltipBubble.setVisible (false);
    currentView = currentView == EditorView::timing ? EditorView::noteChart : EditorView::timing;

    const auto timingShown = currentView == EditorView::timing;

    timingTable.setVisible (timingShown);
    timingTable.setEnabled (timingShown);
    timingTable.deselectAllRows();

    noteChartTable.setVisible (! timingShown);
    noteChartTable.setEnabled (! timingShown);
    noteChartTable.deselectAllRows();

    for (auto* region : tooltipRegions())
        region->setVisible (timingShown);

    refreshDisplay();
    repaint();
}

void OrbivexAudioProcessorEditor::copyTableToClipboard()
{
    const auto text = currentView == EditorView::noteChart ? noteChartText() : timingTableText (audioProcessor.getEffectiveBpm());
    juce::SystemClipboard::copyTextToClipboard (text);

    copiedTicksRemaining = copiedTicks;
    copyButton.setButtonText ("COPIED");
}

//==============================================================================
// Where the rows of both tables cover the backdrop, whichever is shown: every row fills itself with
// an opaque stripe, so no repaint there shows what is beneath.
juce::Rectangle<int> OrbivexAudioProcessorEditor::areaRowsCover() const
{
    std::optional<juce::Rectangle<int>> covered;

    for (const auto* table : std::array<const juce::TableListBox*, 2> { &timingTable, &noteChartTable })
    {
        const auto* viewport = table->getViewport();
        const auto* rows = viewport != nullptr ? viewport->getViewedComponent() : nullptr;

        if (rows == nullptr || rows->getParentComponent() == nullptr)
            return {};

        const auto shown = viewport->getBounds().withSize (viewport->getMaximumVisibleWidth(), viewport->getMaximumVisibleHeight());
        const auto filled = (rows->getBounds() + rows->getParentComponent()->getPosition() + viewport->getPosition()).getIntersection (shown) + table->getPosition();
        covered = covered.has_value() ? covered->getIntersection (filled) : filled;
    }

    return covered.value_or (juce::Rectangle<int>());
}

BackdropKey OrbivexAudioProcessorEditor::backdropKey() const
{
    return { { getWidth(), getHeight() }, layout, areaRowsCover() };
}

void OrbivexAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto key = backdropKey();

    // A backdrop drawn now leaves its banner to paintOverChildren, so the picture decodes while the
    // children paint; where a child covered the banner it is drawn at once instead.
    const auto bannerLast = bannerIsUncovered();
    backdropToComplete = backdrop.draw (g, key, [this, bannerLast] (juce::Graphics& target) { paintBackdrop (target, ! bannerLast); });

    if (backdropToComplete && ! bannerLast)
    {
        backdropToComplete = false;
        backdrop.complete (g, {}, [] (juce::Graphics&) {});
    }
}

// The banner's area with a margin: a clip right at the edge of its outline would cut that edge's
// anti-aliasing short.
juce::Rectangle<int> OrbivexAudioProcessorEditor::bannerLayerArea() const
{
    return layout.bannerArea.expanded (bannerLayerMargin);
}

void OrbivexAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (std::exchange (backdropToComplete, false))
        backdrop.complete (g, bannerLayerArea(), [this] (juce::Graphics& target) { paintBanner (target); });
}

bool OrbivexAudioProcessorEditor::bannerIsUncovered() const
{
    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().intersects (bannerLayerArea()))
            return false;

    return true;
}

// Everything behind the children: it changes only with the layout, so it is drawn once per size and
// scale. The banner picture is decoded for it (unless another backdrop was drawn moments ago) and let
// go again soon after: the backdrop holds what it shows. Nothing else overlaps the banner, so drawing
// it last changes no pixel, and the rest is drawn while the picture decodes.
void OrbivexAudioProcessorEditor::paintBackdrop (juce::Graphics& g, bool withBanner) const
{
    SharedArtwork::getInstance()->prepareBanner();

    EditorBackdrop::drawBackground (g, getWidth(), getHeight());
    EditorBackdrop::drawPanel (g, layout.controlStripArea, stripCornerSize);

    for (const auto& panel : { layout.brandPanelArea, layout.projectBpmPanelArea, layout.timeSourcePanelArea, layout.manualBpmPanelArea, layout.copyPanelArea })
        EditorBackdrop::drawPanel (g, panel, panelCornerSize);

    EditorBackdrop::drawTablePanel (g, layout.tablePanelArea);
    EditorBackdrop::drawFooterRule (g, layout.footerArea);

    if (withBanner)
        paintBanner (g);
}

void OrbivexAudioProcessorEditor::paintBanner (juce::Graphics& g) const
{
    auto& artwork = *SharedArtwork::getInstance();
    EditorBackdrop::drawBanner (g, layout.bannerArea, artwork.getBanner());
    artwork.releaseBannerSoon();
}

juce::Rectangle<float> OrbivexAudioProcessorEditor::bannerSourceArea (juce::Rectangle<float> destination, int pictureWidth, int pictureHeight)
{
    return EditorBackdrop::bannerSourceArea (destination, pictureWidth, pictureHeight);
}

//==============================================================================
void OrbivexAudioProcessorEditor::showAboutWindow()
{
    if (aboutWindow != nullptr)
    {
        aboutWindow->setVisible (true);
        aboutWindow->toFront (true);
        return;
    }

    // The close is queued; by the time it runs the editor may be gone, or the window shown again.
    auto closeCallback = [safeEditor = juce::Component::SafePointer<OrbivexAudioProcessorEditor> (this)] {
        if (safeEditor != nullptr && safeEditor->aboutWindow != nullptr && ! safeEditor->aboutWindow->isVisible())
            safeEditor->aboutWindow.reset();
    };

    aboutWindow = std::make_unique<OrbivexAboutWindow> (std::move (closeCallback));
    aboutWindow->placeOver (getScreenBounds());
    aboutWindow->setVisible (true);
    aboutWindow->toFront (true);
}
