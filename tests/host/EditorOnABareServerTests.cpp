// The bundle's editor opened, resized and closed by the framework's hosting on an X server with no
// window manager (the shared one of the GUI tests), with the host's own X error handler in place as
// a host that installs one has it. An error the editor's requests caused would reach that handler;
// Xlib's default one, which hosts without a handler of their own keep, ends the process on it.
#include "HostedBundle.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wold-style-cast", "-Wzero-as-null-pointer-constant")
#include <X11/Xlib.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string>& errorsReachingTheHost()
{
    static std::vector<std::string> errors;
    return errors;
}

int hostsErrorHandler (Display* display, XErrorEvent* event)
{
    char text[128] {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::ostringstream described;
    described << text << " (request " << static_cast<int> (event->request_code) << "." << static_cast<int> (event->minor_code) << ")";
    errorsReachingTheHost().push_back (described.str());
    return 0;
}

// A host's top-level window holding the plug-in's editor, as the framework's hosting embeds it.
class HostWindow final : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editorIn)
        : editor (editorIn)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (juce::ComponentPeer::windowIsResizable);
        setVisible (true);
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }

private:
    juce::AudioProcessorEditor& editor;
};

struct EditorOnABareServer : HostedBundleTest
{
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (the editor's host tests give it one)";

        HostedBundleTest::SetUp();
        errorsReachingTheHost().clear();
        previousHandler = XSetErrorHandler (hostsErrorHandler);
    }

    void TearDown() override
    {
        if (std::getenv ("DISPLAY") != nullptr)
            XSetErrorHandler (previousHandler);
    }

    int (*previousHandler) (Display*, XErrorEvent*) = nullptr;
};

TEST_F (EditorOnABareServer, OpeningResizingAndClosingTheEditorRaisesNoErrorInTheHost)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            HostWindow window (*editor);
            EXPECT_TRUE (pumpUntil ([&] { return editor->isShowing() && editor->getWidth() > 0; }, 20000));

            // The editor takes each size within its limits and reports it back through the host's
            // component; each request and its answer is a round trip the editor's connection makes.
            for (const auto size : { juce::Point<int> { 1300, 900 }, juce::Point<int> { 1100, 700 }, juce::Point<int> { 1180, 860 } })
            {
                editor->setSize (size.x, size.y);
                EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == size.x && editor->getHeight() == size.y; }, 20000))
                    << "asked for " << size.x << " x " << size.y << ", has " << editor->getWidth() << " x " << editor->getHeight();
                pumpMessages (200);
            }
        }
    }

    instance.reset();
    pumpMessages (200);

    EXPECT_EQ (XSetErrorHandler (previousHandler), hostsErrorHandler) << "the host's error handler was not left in place";
    XSetErrorHandler (hostsErrorHandler);

    std::string errors;

    for (const auto& e : errorsReachingTheHost())
        errors += e + "\n";

    EXPECT_TRUE (errorsReachingTheHost().empty()) << "X errors reached the host:\n"
                                                  << errors;
}
}
