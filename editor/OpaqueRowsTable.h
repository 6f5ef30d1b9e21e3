#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A table whose rows are opaque: its model paints everything that shows through them, so a repaint
// inside the rows paints nothing of the table, the editor or the backdrop beneath them.
class OpaqueRowsTable final : public juce::TableListBox
{
public:
    OpaqueRowsTable() = default;

    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existingComponentToUpdate) override;

    // The outline over the rows' edges, drawn only when the repaint reaches it: a rectangle drawn
    // through a clip of many small areas costs as much as filling the whole table.
    void paintOverChildren (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpaqueRowsTable)
};
