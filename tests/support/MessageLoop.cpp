#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

// The framework's own loop step; runDispatchLoopUntil is compiled out without modal loops.
// JUCE 8 moved it into the framework's detail namespace.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
bool dispatchNextMessage() { return juce::detail::dispatchNextMessageOnSystemQueue (true); }
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
bool dispatchNextMessage() { return juce::dispatchNextMessageOnSystemQueue (true); }
}
#endif

namespace orbivex::test
{
void pumpMessages (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        if (! dispatchNextMessage())
            juce::Thread::sleep (1);
    }

    return true;
}

juce::File useTemporaryHome()
{
    const auto home = juce::File::createTempFile ("orbivex-test-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
}
