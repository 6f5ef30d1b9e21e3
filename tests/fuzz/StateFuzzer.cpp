// libFuzzer entry for the saved-state reader: every input goes to a fresh processor, so a
// finding reproduces from its one file.
#include "plugin/PluginProcessor.h"
#include "support/StateChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry points, declared as its own header would.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter state runs a framework timer, which needs the message manager. It is never
    // shut down: at exit the framework's own static lists would already be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    OrbivexAudioProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));

    if (const auto problem = orbivex::test::findStateProblem (processor); problem.isNotEmpty())
    {
        std::fprintf (stderr, "state check failed: %s\n", problem.toRawUTF8());
        std::abort();
    }

    return 0;
}
