#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Runs the message loop (timers, async calls, window events) for a while from inside a test.
void pumpMessages (int milliseconds);

// Pumps until the condition holds or the time runs out; returns the condition's last value.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

// Points HOME at a fresh folder so no test reads or writes the real user's settings.
juce::File useTemporaryHome();
