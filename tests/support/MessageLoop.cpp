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
#if JUCE_WINDOWS
    // Windows finds the user's settings through the shell's folders, which follow USERPROFILE and
    // APPDATA, not HOME.
    const auto roaming = home.getChildFile ("AppData").getChildFile ("Roaming");
    roaming.createDirectory();
    ::_putenv_s ("HOME", home.getFullPathName().toRawUTF8());
    ::_putenv_s ("USERPROFILE", home.getFullPathName().toRawUTF8());
    ::_putenv_s ("APPDATA", roaming.getFullPathName().toRawUTF8());
#else
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    // Settings go under $XDG_CONFIG_HOME when it is set: the default under HOME is used instead.
    ::unsetenv ("XDG_CONFIG_HOME");
#endif
    return home;
}
