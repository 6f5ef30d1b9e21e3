#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A table whose model fills every row with an opaque colour before anything else: its rows say so,
// and a repaint inside them paints nothing of the table, the editor or the backdrop beneath them (a
// new tempo's texts would otherwise cost a copy of the backdrop through a clip of forty areas).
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
