/*
 * A second thread sleeps on a condition variable until the destructor sets the flag or the time
 * runs out, and only the timeout ends the process.
 */
#include "support/HangWatchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

HangWatchdog::HangWatchdog (std::string what, int seconds)
    : watcher ([this, what = std::move (what), seconds] {
        std::unique_lock<std::mutex> guard (lock);

        // The predicate also covers a flag set before this wait began.
        if (! finished.wait_for (guard, std::chrono::seconds (seconds), [this] { return done; }))
        {
            std::fprintf (stderr, "FAILED: hung for %d s: %s\n", seconds, what.c_str());
            std::fflush (stderr);
            std::_Exit (EXIT_FAILURE);
        }
    })
{
}

HangWatchdog::~HangWatchdog()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        done = true;
    }

    finished.notify_one();
    watcher.join();
}
