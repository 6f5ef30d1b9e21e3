/*
 * Declares the main plugin window, which shows timing data and a note chart in two tables and
 * offers a host-or-manual BPM choice. User changes to the toggle and slider travel through
 * parameter attachments to the processor's state, while a periodic timer tick drives the read-outs
 * the other way through refreshDisplay(). Members are destroyed in reverse order of declaration,
 * so their order here matters.
 */
#pragma once

#include "editor/BackdropCache.h"
#include "editor/HeaderTooltipRegion.h"
#include "editor/NoteChartTableModel.h"
#include "editor/OrbivexLookAndFeel.h"
#include "editor/TimingTableModel.h"
#include "editor/ZarnithLogoComponent.h"
#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A forward declaration is enough because the layout is only passed by reference here.
struct EditorLayout;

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

    // JUCE delivers clicks on a child component here only if this editor is registered as its
    // mouse listener, and the event position is then relative to that child.
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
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
    void placeTooltipRegions (const EditorLayout& layout);
    // Being const, this can call only const members of the backdrop cache.
    void paintBackdrop (juce::Graphics& g) const;

    // Held by reference, so the processor must outlive the editor.
    OrbivexAudioProcessor& audioProcessor;
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    // Declared ahead of the components so that it is destroyed after them; components keep only a
    // non-owning pointer to a look-and-feel.
    OrbivexLookAndFeel editorLookAndFeel;
    BackdropCache backdrop;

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

    // The tables below hold plain pointers to their models, so the models come first and outlive
    // them.
    TimingTableModel timingModel;
    NoteChartTableModel noteChartModel;
    juce::TableListBox timingTable;
    juce::TableListBox noteChartTable;

    EditorView currentView = EditorView::timing;

    // Each attachment listens to its control and must go before it, so keep both below the toggle
    // and slider.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> useHostAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> manualBpmAttachment;

    juce::Rectangle<int> bannerArea;
    juce::Rectangle<int> controlStripArea;
    juce::Rectangle<int> brandPanelArea;
    juce::Rectangle<int> projectBpmPanelArea;
    juce::Rectangle<int> timeSourcePanelArea;
    juce::Rectangle<int> manualBpmPanelArea;
    juce::Rectangle<int> copyPanelArea;
    juce::Rectangle<int> tablePanelArea;
    juce::Rectangle<int> footerArea;

    // The window class is private to the editor's source file, so it is owned through its base.
    std::unique_ptr<juce::DocumentWindow> aboutWindow;
    int copiedTicksRemaining = 0;
    // Starts false; JUCE calls resized() synchronously when a constructor changes the size, so a
    // layout pass can arrive before construction has finished.
    bool layoutReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbivexAudioProcessorEditor)
};
