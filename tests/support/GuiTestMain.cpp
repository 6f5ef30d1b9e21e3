#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Real windows under a bare X server only survive inside a JUCE application, which
// installs the framework's X error handlers; so the suite runs from initialise().
class GuiTestApplication final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "OrbivexGuiTests"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    void initialise (const juce::String&) override
    {
        auto args = getCommandLineParameterArray();
        std::vector<std::string> storage { "OrbivexGuiTests" };

        for (const auto& arg : args)
            storage.push_back (arg.toStdString());

        std::vector<char*> argv;

        for (auto& s : storage)
            argv.push_back (s.data());

        auto argc = static_cast<int> (argv.size());
        ::testing::InitGoogleTest (&argc, argv.data());

        const auto home = orbivex::test::useTemporaryHome();
        const auto result = RUN_ALL_TESTS();
        home.deleteRecursively();

        setApplicationReturnValue (result);
        quit();
    }

    void shutdown() override {}
};
}

START_JUCE_APPLICATION (GuiTestApplication)
