#pragma once

#include <juce_graphics/juce_graphics.h>

// Each picture is drawn from fixed seeds and formulas: the same source gives the same pixels.
juce::Image drawBanner(); // 2048 x 430, the editor's banner
juce::Image drawAboutSpace(); // 1376 x 768, the About window's picture
juce::Image drawIcon (int size); // size x size, transparent background
