#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// For code that once hung: if the scope is not left within the time, the process reports what
// hung and exits with a failure. Every test is a process of its own under ctest, so this fails
// the one test, however the hang holds its thread (a loop on the message thread, a blocked open).
class HangWatchdog
{
public:
    HangWatchdog (std::string what, int seconds);
    ~HangWatchdog();

    HangWatchdog (const HangWatchdog&) = delete;
    HangWatchdog& operator= (const HangWatchdog&) = delete;

private:
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
};
