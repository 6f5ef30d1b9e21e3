#include "editor/ZarnithLogoComponent.h"

ZarnithLogoComponent::ZarnithLogoComponent() { setInterceptsMouseClicks (false, false); }

void ZarnithLogoComponent::paint (juce::Graphics&) {}
