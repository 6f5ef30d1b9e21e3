#include "editor/TimingTableModel.h"

void TimingTableModel::setBpm (double bpm)
{
    if (std::abs (bpm - lastBpm) <= 0.001)
        return;

    lastBpm = bpm;
    rows = makeTimingRows (bpm);
}

int TimingTableModel::getNumRows() { return static_cast<int> (rows.size()); }
void TimingTableModel::paintRowBackground (juce::Graphics&, int, int, int, bool) {}
void TimingTableModel::paintCell (juce::Graphics&, int, int, int, int, bool) {}
void TimingTableModel::cellClicked (int, int, const juce::MouseEvent&) {}
