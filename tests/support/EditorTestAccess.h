/*
 * Static functions that each take a live editor, or rectangles it produced, and keep no state of
 * their own. Those returning references expose the editor's own objects, so a change made through
 * them acts on that editor, and the reference must not outlive it. Others run the editor's private
 * routines on demand.
 */
#pragma once

#include "editor/OrbivexAboutWindow.h"
#include "editor/OrbivexAudioProcessorEditor.h"
#include "editor/TableColumns.h"

// The editor keeps its layout and children private; tests reach them through this one friend.
struct EditorTestAccess
{
    using Editor = OrbivexAudioProcessorEditor;

    static const EditorAreas& areas (const Editor& e) { return e.layout; }
    // Assigning through an EditorAreas reference resets just that part of the layout to its
    // default values; anything else the layout object holds stays.
    static void clearAreas (Editor& e) { static_cast<EditorAreas&> (e.layout) = {}; }

    static const BackdropCache& backdrop (const Editor& e) { return e.backdrop; }
    static BackdropKey backdropKey (const Editor& e) { return e.backdropKey(); }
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
    // Null while no such window is open; the editor keeps ownership, so callers must not delete
    // it.
    static juce::DocumentWindow* aboutWindow (Editor& e) { return e.aboutWindow.get(); }
    static juce::PropertiesFile* settingsFile (Editor& e) { return e.settingsFile.get(); }
    // Runs the timer's work at once on the calling thread, so a test need not wait for the timer
    // to fire.
    static void tick (Editor& e) { e.timerCallback(); }

    // Where the timing table's value texts are drawn now, and what a new tempo repaints of them, as
    // the rectangles the editor hands the window.
    static std::vector<juce::Rectangle<int>> valueTexts (Editor& e) { return e.valueTexts(); }

    static juce::RectangleList<int> valueTextRepaints (const std::vector<juce::Rectangle<int>>& before, const std::vector<juce::Rectangle<int>>& after)
    {
        juce::RectangleList<int> areas;

        // The Editor:: qualifier matters: unqualified, the name would find this function and
        // recurse. RectangleList::add drops empty rectangles and keeps overlaps from being held
        // twice.
        for (const auto& area : Editor::valueTextRepaints (before, after))
            areas.add (area);

        return areas;
    }

    // NORMAL, DOTTED, TRIPLET or SECONDS; SECONDS for any other column.
    static HeaderTooltipRegion& region (Editor& e, int columnId)
    {
        const auto regions = e.tooltipRegions();
        // Clamping keeps the index valid provided there is at least one region: normal + 2 gives
        // 2, an id past the last region gives the last, and one below normal gives 0, the first.
        const auto index = juce::jlimit (0, static_cast<int> (regions.size()) - 1, columnId - TimingColumns::normal);
        return *regions[static_cast<size_t> (index)];
    }
};
