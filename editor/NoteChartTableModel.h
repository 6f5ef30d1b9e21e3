/*
 * Declares a table model that keeps no data of its own: each call works from the row and column it
 * is given, so there is nothing to refresh between calls.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NoteChartTableModel final : public juce::TableListBoxModel
{
public:
    NoteChartTableModel() = default;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent& event) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteChartTableModel)
};
