#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A JUCE application that does one job and quits with its result. Real windows under a bare X
// server only survive inside a JUCE application, which installs the framework's X error handlers.
class OneShotApplication : public juce::JUCEApplicationBase
{
public:
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void shutdown() override {}

    void initialise (const juce::String&) override
    {
        setApplicationReturnValue (run (getCommandLineParameterArray()));
        quit();
    }

protected:
    // Runs on the message thread; returns the process's exit code.
    virtual int run (const juce::StringArray& arguments) = 0;
};
