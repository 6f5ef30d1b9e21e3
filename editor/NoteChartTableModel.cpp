#include "editor/NoteChartTableModel.h"

int NoteChartTableModel::getNumRows() { return 12; }
void NoteChartTableModel::paintRowBackground (juce::Graphics&, int, int, int, bool) {}
void NoteChartTableModel::paintCell (juce::Graphics&, int, int, int, int, bool) {}
void NoteChartTableModel::cellClicked (int, int, const juce::MouseEvent&) {}
