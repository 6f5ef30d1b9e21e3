#include "HostedBundle.h"

#include <gtest/gtest.h>

namespace
{
// Each format has checks of its own; the other format's are left out of the run.
void skipTheOtherFormatsSuites (bool testingLv2)
{
    const juce::String otherSuite = testingLv2 ? "Vst3*" : "Lv2*";
    const juce::String filter (::testing::GTEST_FLAG (filter));
    ::testing::GTEST_FLAG (filter) = ((filter.containsChar ('-') ? filter + ":" : filter + "-") + otherSuite).toStdString();
}

// Writes the state a host of the bundle's format saves for the settings the saved-state tests
// expect, as the committed states under states/ were made.
int saveState (const juce::File& destination)
{
    juce::MemoryBlock saved;

    if (const auto problem = saveKnownState (saved); problem.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", problem.toRawUTF8());
        return 1;
    }

    return destination.replaceWithData (saved.getData(), saved.getSize()) ? 0 : 1;
}
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto savesState = argc == 4 && juce::String (argv[2]) == "--save-state";

    if (argc != 2 && ! savesState)
    {
        std::fprintf (stderr, "usage: %s <Orbivex.vst3 or Orbivex.lv2> [--save-state <file>]\n", argv[0]);
        return 2;
    }

    bundleUnderTest().path = juce::String (argv[1]);
    skipTheOtherFormatsSuites (bundleUnderTest().isLv2());

    const juce::ScopedJuceInitialiser_GUI juce;
    return savesState ? saveState (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3])) : RUN_ALL_TESTS();
}
