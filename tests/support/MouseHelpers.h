#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

inline juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<int> positionInTarget, juce::ModifierKeys mods)
{
    const auto position = positionInTarget.toFloat();
    const auto now = juce::Time::getCurrentTime();

    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             position,
             now,
             1,
             false };
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// Delivers a click's release where the framework would: to the component that takes clicks at
// that point. Returns that component, so a test can tell who took the click.
inline juce::Component* releaseMouseAt (juce::Component& root, juce::Point<int> position, juce::ModifierKeys mods)
{
    auto* target = root.getComponentAt (position);

    if (target == &root)
        root.mouseUp (makeMouseEvent (root, position, mods));

    return target;
}
