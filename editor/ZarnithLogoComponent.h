#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's emblem; clicks fall through to the editor beneath it.
class ZarnithLogoComponent final : public juce::Component
{
public:
    ZarnithLogoComponent();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnithLogoComponent)
};
