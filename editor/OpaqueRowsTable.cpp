/*
 * Marks each row component opaque as the list refreshes it, and skips the outline for repaints
 * that lie wholly inside it.
 */
#include "editor/OpaqueRowsTable.h"

juce::Component* OpaqueRowsTable::refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existingComponentToUpdate)
{
    auto* row = juce::TableListBox::refreshComponentForRow (rowNumber, isRowSelected, existingComponentToUpdate);

    if (row != nullptr)
        row->setOpaque (true);

    return row;
}

void OpaqueRowsTable::paintOverChildren (juce::Graphics& g)
{
    // Touching the outline's own pixels is enough to draw it.
    if (! getLocalBounds().reduced (getOutlineThickness()).contains (g.getClipBounds()))
        juce::TableListBox::paintOverChildren (g);
}
