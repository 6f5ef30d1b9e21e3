#pragma once

#include "editor/AboutWindow.h"
#include "editor/PluginEditor.h"
#include "editor/TableColumns.h"

// The editor keeps its layout and children private; tests reach them through this one friend.
struct EditorTestAccess
{
    using Editor = OrbivexAudioProcessorEditor;

    struct Areas
    {
        juce::Rectangle<int> banner, controlStrip, brandPanel, projectBpmPanel, timeSourcePanel, manualBpmPanel, copyPanel, tablePanel, footer;
    };

    static Areas areas (const Editor& e)
    {
        return { e.bannerArea, e.controlStripArea, e.brandPanelArea, e.projectBpmPanelArea, e.timeSourcePanelArea, e.manualBpmPanelArea, e.copyPanelArea, e.tablePanelArea, e.footerArea };
    }

    static void clearAreas (Editor& e)
    {
        for (auto* r : { &e.bannerArea, &e.controlStripArea, &e.brandPanelArea, &e.projectBpmPanelArea, &e.timeSourcePanelArea, &e.manualBpmPanelArea, &e.copyPanelArea, &e.tablePanelArea, &e.footerArea })
            *r = {};
    }

    static const juce::Image& backdrop (const Editor& e) { return e.backdrop.getImage(); }
    static juce::TableListBox& timingTable (Editor& e) { return e.timingTable; }
    static juce::TableListBox& noteChartTable (Editor& e) { return e.noteChartTable; }
    static juce::Label& bpmValue (Editor& e) { return e.bpmValueLabel; }
    static juce::Label& timeSourceValue (Editor& e) { return e.timeSourceValueLabel; }
    static juce::Label& manualBpmTitle (Editor& e) { return e.manualBpmTitleLabel; }
    static juce::Label& status (Editor& e) { return e.statusLabel; }
    static juce::Label& maker (Editor& e) { return e.makerLabel; }
    static juce::Label& bubble (Editor& e) { return e.tooltipBubble; }
    static juce::Slider& manualSlider (Editor& e) { return e.manualBpmSlider; }
    static juce::ToggleButton& useHostToggle (Editor& e) { return e.useHostToggle; }
    static juce::TextButton& copyButton (Editor& e) { return e.copyButton; }
    static juce::Component& logo (Editor& e) { return e.logo; }
    static EditorView view (const Editor& e) { return e.currentView; }
    static bool hasAboutWindow (const Editor& e) { return e.aboutWindow != nullptr; }
    static juce::DocumentWindow* aboutWindow (Editor& e) { return e.aboutWindow.get(); }
    static juce::PropertiesFile* settingsFile (Editor& e) { return e.settingsFile.get(); }
    static void tick (Editor& e) { e.timerCallback(); }

    // Where the timing table's value texts are drawn now, and what a new tempo repaints of them, as
    // the rectangles the editor hands the window.
    static std::vector<juce::Rectangle<int>> valueTexts (Editor& e) { return e.valueTexts(); }

    static juce::RectangleList<int> valueTextRepaints (const std::vector<juce::Rectangle<int>>& before, const std::vector<juce::Rectangle<int>>& after)
    {
        juce::RectangleList<int> areas;

        for (const auto& area : Editor::valueTextRepaints (before, after))
            areas.add (area);

        return areas;
    }

    static HeaderTooltipRegion& region (Editor& e, int columnId)
    {
        switch (columnId)
        {
            case TimingColumns::normal:
                return e.normalTooltipRegion;
            case TimingColumns::dotted:
                return e.dottedTooltipRegion;
            case TimingColumns::triplet:
                return e.tripletTooltipRegion;
            default:
                return e.secondsTooltipRegion;
        }
    }
};
