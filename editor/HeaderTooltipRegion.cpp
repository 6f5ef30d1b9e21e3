/*
 * Sends both entering and moving to onHover and leaving to onExit, so onHover can run many times
 * during one visit; an empty callback is skipped.
 */
#include "editor/HeaderTooltipRegion.h"

HeaderTooltipRegion::HeaderTooltipRegion() { setInterceptsMouseClicks (true, false); }

HeaderTooltipRegion::~HeaderTooltipRegion() = default;

void HeaderTooltipRegion::mouseMove (const juce::MouseEvent&)
{
    if (onHover)
        onHover (*this);
}

void HeaderTooltipRegion::mouseEnter (const juce::MouseEvent&)
{
    if (onHover)
        onHover (*this);
}

void HeaderTooltipRegion::mouseExit (const juce::MouseEvent&)
{
    if (onExit)
        onExit();
}
