#include "Vst3HostTests.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <path to Orbivex.vst3>\n", argv[0]);
        return 2;
    }

    orbivex::test::bundlePath() = juce::String (argv[1]);

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
