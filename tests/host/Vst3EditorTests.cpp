// The VST3 bundle's editor as a Linux DAW embeds it: a view of the module's own edit controller,
// attached to an X window of the host's, with the host's frame (IPlugFrame) and run loop
// (Linux::IRunLoop), whose file descriptors and timers the host serves from its own thread. Needs
// an X display; the ctest entry OrbivexVst3EditorHostTests runs it on the shared one.
#include "EditorSize.h"
#include "HostedBundle.h"

#include <gtest/gtest.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#if __has_include(<juce_audio_processors_headless/format_types/juce_VST3Headers.h>)
#include <juce_audio_processors_headless/format_types/juce_VST3Headers.h>
#else
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#endif

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wold-style-cast", "-Wzero-as-null-pointer-constant")
#include <X11/Xlib.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace
{
using namespace Steinberg;

using Size = EditorSize;

ViewRect rectOf (Size size) { return { 0, 0, size.width, size.height }; }
Size sizeOf (const ViewRect& rect) { return { rect.getWidth(), rect.getHeight() }; }

// The host's side of an embedded view: its frame, which the view asks to resize, and its run loop,
// which it serves one turn at a time on the test's thread, as a DAW serves it from its GUI loop.
class HostFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Lives on the test's stack, as long as the view.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;

        // A host that takes what the view asks for.
        requests.push_back (sizeOf (*newSize));
        return view->onSize (newSize);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.first == handler; }), handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers[handler] = { std::chrono::milliseconds (milliseconds), std::chrono::steady_clock::now() };
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (handler);
        return kResultTrue;
    }

    // One turn of the host's loop: the handlers whose descriptors are readable, then the timers due.
    void serveOnce()
    {
        std::vector<pollfd> fds;

        for (const auto& h : handlers)
            fds.push_back ({ h.second, POLLIN, 0 });

        poll (fds.data(), static_cast<nfds_t> (fds.size()), 10);
        const auto ready = handlers;

        for (size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & POLLIN) != 0)
                ready[i].first->onFDIsSet (ready[i].second);

        const auto now = std::chrono::steady_clock::now();

        for (auto& [handler, timer] : std::map (timers))
        {
            if (now - timer.last < timer.interval || timers.count (handler) == 0)
                continue;

            timers[handler].last = now;
            handler->onTimer();
        }
    }

    // Serves the loop until the condition holds, for at most 20 s.
    bool serveUntil (const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            serveOnce();
        }

        return true;
    }

    std::vector<Size> requests;

private:
    struct Timer
    {
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point last;
    };

    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::map<Linux::ITimerHandler*, Timer> timers;
};

// The module's edit controller, made through its factory and connected to a hosted instance's
// component, and its editor view attached to a window of the host's.
struct Vst3EditorSize : HostedBundleTest
{
    void SetUp() override
    {
        HostedBundleTest::SetUp();

        if (std::getenv ("DISPLAY") == nullptr || bundleUnderTest().isLv2())
            GTEST_SKIP() << "needs an X display and the VST3 bundle (OrbivexVst3EditorHostTests gives both)";

        instance = instantiate();
        ASSERT_NE (instance, nullptr);

        struct ComponentOf final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } visitor;

        instance->getExtensions (visitor);
        ASSERT_NE (visitor.component, nullptr);
        component = visitor.component;

        const auto binary = juce::File (bundleUnderTest().path).getChildFile ("Contents/x86_64-linux/Orbivex.so");
        ASSERT_TRUE (module.open (binary.getFullPathName())) << binary.getFullPathName();
        auto* getFactory = reinterpret_cast<IPluginFactory*(PLUGIN_API*) ()> (module.getFunction ("GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);

        TUID controllerClass {};
        ASSERT_EQ (component->getControllerClassId (controllerClass), kResultOk);
        ASSERT_EQ (factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)), kResultOk);
        ASSERT_NE (controller, nullptr);
        controller->initialize (nullptr);
        controllerPoint = FUnknownPtr<Vst::IConnectionPoint> (controller);
        componentPoint = FUnknownPtr<Vst::IConnectionPoint> (component);
        ASSERT_TRUE (controllerPoint && componentPoint);
        controllerPoint->connect (componentPoint);

        // As Gtk and Qt hosts do: the framework asks for atoms a server without a window manager
        // lacks, and Xlib's own handler ends the process on such an error.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 2400, 1600, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        view = controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
        view->setFrame (&frame);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID), kResultTrue);
        ASSERT_TRUE (frame.serveUntil ([this] { return ! frame.requests.empty(); })) << "the view never asked for its size";
    }

    void TearDown() override
    {
        if (view != nullptr)
        {
            view->removed();
            view->setFrame (nullptr);
            view->release();
        }

        if (controllerPoint && componentPoint)
            controllerPoint->disconnect (componentPoint);

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (factory != nullptr)
            factory->release();

        if (display != nullptr)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }
    }

    Size viewSize()
    {
        ViewRect rect {};
        EXPECT_EQ (view->getSize (&rect), kResultTrue);
        return sizeOf (rect);
    }

    Size constrained (Size size)
    {
        auto rect = rectOf (size);
        EXPECT_EQ (view->checkSizeConstraint (&rect), kResultTrue);
        return sizeOf (rect);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    Vst::IComponent* component = nullptr;
    juce::DynamicLibrary module;
    IPluginFactory* factory = nullptr;
    Vst::IEditController* controller = nullptr;
    FUnknownPtr<Vst::IConnectionPoint> controllerPoint, componentPoint;
    Display* display = nullptr;
    Window parent = 0;
    HostFrame frame;
    IPlugView* view = nullptr;
};

// Ardour sizes the view itself (onSize 1900 x 1146 for a window of 1900 x 1180) without asking
// checkSizeConstraint: the editor keeps within its limits whatever it is given, and what it then
// reports (getSize) is what checkSizeConstraint would have answered for that size.
TEST_F (Vst3EditorSize, AForcedSizeKeepsTheEditorWithinItsLimits)
{
    EXPECT_EQ (view->canResize(), kResultTrue);

    struct Case
    {
        const char* what;
        Size forced, kept;
    };

    constexpr Case cases[] {
        { "Ardour's, wider than the maximum", { 1900, 1146 }, { maximumSize.width, 1146 } },
        { "past the maximum both ways", { 3000, 2000 }, maximumSize },
        { "below the minimum", { 500, 300 }, minimumSize },
        { "narrower than the minimum, taller than the maximum", { 800, 1400 }, { minimumSize.width, maximumSize.height } },
        { "within the limits", { 1300, 900 }, { 1300, 900 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (constrained (c.forced), c.kept);

        auto rect = rectOf (c.forced);
        EXPECT_EQ (view->onSize (&rect), kResultTrue);
        frame.serveUntil ([&] { return viewSize() == c.kept; });
        EXPECT_EQ (viewSize(), c.kept);
    }
}
}
