#include "support/MessageLoop.h"
#include "tools/common/OneShotApplication.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The suite runs from inside a JUCE application, on its message thread.
class GuiTestApplication final : public OneShotApplication
{
public:
    const juce::String getApplicationName() override { return "OrbivexGuiTests"; }
    const juce::String getApplicationVersion() override { return "1"; }

protected:
    int run (const juce::StringArray& arguments) override
    {
        std::vector<std::string> storage { "OrbivexGuiTests" };

        for (const auto& arg : arguments)
            storage.push_back (arg.toStdString());

        std::vector<char*> argv;

        for (auto& s : storage)
            argv.push_back (s.data());

        // GoogleTest shifts the terminating null down as it removes its own flags.
        auto argc = static_cast<int> (argv.size());
        argv.push_back (nullptr);
        ::testing::InitGoogleTest (&argc, argv.data());

        const auto home = useTemporaryHome();
        const auto result = RUN_ALL_TESTS();
        home.deleteRecursively();
        return result;
    }
};
}

START_JUCE_APPLICATION (GuiTestApplication)
