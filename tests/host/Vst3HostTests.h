/*
 * Declares the test accessor for a mutable path string.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace orbivex::test
{
/* Assigning through the reference changes the string itself, not a copy. */
juce::String& bundlePath();
}
