#pragma once

#include "editor/BackdropCache.h"
#include "editor/EditorLayout.h"
#include "editor/HeaderTooltipRegion.h"
#include "editor/JuceCompat.h"
#include "editor/NoteChartTableModel.h"
#include "editor/OpaqueRowsTable.h"
#include "editor/OrbivexLookAndFeel.h"
#include "editor/TimingTableModel.h"
#include "editor/ZarnithLogoComponent.h"
#include "plugin/OrbivexAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class OrbivexAboutWindow;

enum class EditorView : int
{
    timing = 0,
    noteChart = 1
};

class OrbivexAudioProcessorEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit OrbivexAudioProcessorEditor (OrbivexAudioProcessor& ownerProcessor);
    ~OrbivexAudioProcessorEditor() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // Brings every read-out up to date; the timer calls it every tick.
    void refreshDisplay();
    void toggleView();
    void copyTableToClipboard();
    void showAboutWindow();

    // The part of the banner picture shown in a destination: centred, keeping the destination's shape.
    static juce::Rectangle<float> bannerSourceArea (juce::Rectangle<float> destination, int pictureWidth, int pictureHeight);

private:
    friend struct EditorTestAccess;

    void timerCallback() override;

    juce::Point<int> restoredEditorSize() const;
    void saveEditorSize();
    void showTooltipBubble (const HeaderTooltipRegion& region);
    void placeTooltipRegions();

    // Over the timing header's NORMAL, DOTTED, TRIPLET and SECONDS cells, in the layout's order.
    std::array<HeaderTooltipRegion*, 4> tooltipRegions() noexcept;
    juce::Rectangle<int> areaRowsCover() const;
    BackdropKey backdropKey() const;
    void paintBackdrop (juce::Graphics& g, bool withBanner) const;
    void paintBanner (juce::Graphics& g) const;
    bool bannerIsUncovered() const;
    juce::Rectangle<int> bannerLayerArea() const;

    // Where the timing table's value cells draw their texts, in editor coordinates: a new tempo
    // repaints these (the old texts and the new) and nothing else of the table.
    struct ValueTextsLayout
    {
        juce::Rectangle<int> rows;
        juce::Point<int> viewPosition;
        int rowHeight = 0, numRows = 0;
        std::array<juce::Range<int>, 4> columns {};

        bool operator== (const ValueTextsLayout& other) const noexcept
        {
            return rows == other.rows && viewPosition == other.viewPosition && rowHeight == other.rowHeight && numRows == other.numRows && columns == other.columns;
        }
    };

    ValueTextsLayout valueTextsLayout();
    std::vector<juce::Rectangle<int>> valueTexts();

    // What to repaint when the texts move from these areas to those, cell by cell: one rectangle a
    // cell keeps the clip region the rows are painted through simple.
    static std::vector<juce::Rectangle<int>> valueTextRepaints (const std::vector<juce::Rectangle<int>>& before, const std::vector<juce::Rectangle<int>>& after);

    OrbivexAudioProcessor& audioProcessor;
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    OrbivexLookAndFeel editorLookAndFeel;
    BackdropCache backdrop;
    bool backdropToComplete = false;

    ZarnithLogoComponent logo;
    juce::Label brandNameLabel;
    juce::Label brandSubtitleLabel;
    juce::Label projectBpmTitleLabel;
    juce::Label bpmValueLabel;
    juce::Label bpmUnitLabel;
    juce::Label timeSourceTitleLabel;
    juce::Label timeSourceValueLabel;
    juce::ToggleButton useHostToggle { "USE HOST BPM" };
    juce::Label manualBpmTitleLabel;
    juce::Slider manualBpmSlider;
    juce::TextButton copyButton { "COPY TABLE" };
    juce::Label makerLabel;
    juce::Label statusLabel;
    juce::Label versionLabel;

    HeaderTooltipRegion normalTooltipRegion;
    HeaderTooltipRegion dottedTooltipRegion;
    HeaderTooltipRegion tripletTooltipRegion;
    HeaderTooltipRegion secondsTooltipRegion;
    juce::Label tooltipBubble;

    TimingTableModel timingModel;
    NoteChartTableModel noteChartModel;
    OpaqueRowsTable timingTable;
    juce::TableListBox noteChartTable;

    EditorView currentView = EditorView::timing;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> useHostAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> manualBpmAttachment;

    // Everything resized() places, the nine areas painting and clicks read among it.
    EditorLayout layout;

    // What the read-outs last showed.
    struct Readouts
    {
        double bpm = 0.0;
        bool hostSelected = false;
        EditorView view = EditorView::timing;

        bool operator== (const Readouts& other) const noexcept { return exactlyEqual (bpm, other.bpm) && hostSelected == other.hostSelected && view == other.view; }
    };

    std::optional<Readouts> shownReadouts;

    std::unique_ptr<OrbivexAboutWindow> aboutWindow;
    std::vector<juce::Rectangle<int>> shownValueTexts;
    ValueTextsLayout shownValueTextsLayout;
    int copiedTicksRemaining = 0;
    int ticksSinceMinimisedCheck = 0;
    bool layoutReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbivexAudioProcessorEditor)
};
