#pragma once

#include "core/TimingCalculator.h"
#include "editor/TableDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <vector>

class TimingTableModel final : public juce::TableListBoxModel
{
public:
    TimingTableModel() = default;

    // Rebuilds the rows only when the tempo moved by more than 0.001 BPM.
    // Returns whether the rows were rebuilt, so the caller knows the table needs painting.
    bool setBpm (double bpm);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent& event) override;

    // Where paintCell draws the cell's text, in a cell of this size; empty for a row it does not have.
    juce::Rectangle<int> getTextBounds (int rowNumber, int columnId, int width, int height) const;

private:
    const TableDrawing::CellStyle& styleFor (int columnId) const;

    std::vector<TimingRow> rows;
    // Made on first use, not with the model: no font work before the window needs it.
    mutable std::optional<std::array<TableDrawing::CellStyle, 6>> styles;
    double lastBpm = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimingTableModel)
};
