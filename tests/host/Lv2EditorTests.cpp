// The LV2 bundle's editor embedded in a window of a host of our own, through lv2ui_descriptor, and
// sized both ways through the LV2 resize interface: the host asks the editor (the editor's
// LV2UI_Resize), the editor asks the host (the host's ui:resize feature). Needs an X display; the
// ctest entry OrbivexLv2EditorHostTests runs it on the shared one.
#include "EditorSize.h"
#include "Lv2Instance.h"
#include "support/ScopedHostLocale.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wold-style-cast", "-Wzero-as-null-pointer-constant")
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <lv2/instance-access/instance-access.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Size = EditorSize;

// A host's window, on a display connection of the host's own, with the editor embedded in it.
class EmbeddedEditor
{
public:
    // hostScale: the ui:scaleFactor the host gives through its options, if any.
    explicit EmbeddedEditor (Lv2Instance& plugin, std::optional<float> hostScale = std::nullopt)
    {
        // Xlib's own error handler stays in place, as in a host that installs none: an X error
        // the editor causes ends the test.
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        const auto screen = DefaultScreen (display);
        parent = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 3000, 2000, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        const auto* descriptor = editorDescriptor();

        if (descriptor == nullptr)
            return;

        resizeFeature = { this, [] (LV2UI_Feature_Handle self, int width, int height) {
                             static_cast<EmbeddedEditor*> (self)->requests.push_back ({ width, height });
                             return 0;
                         } };

        const LV2_Feature mapFeature { LV2_URID__map, plugin.getUridMap() };
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, plugin.getHandle() };
        const LV2_Feature resize { LV2_UI__resize, &resizeFeature };
        const LV2_Feature idle { LV2_UI__idleInterface, nullptr };
        auto* map = plugin.getUridMap();
        scale = hostScale.value_or (0.0f);
        const LV2_Options_Option options[] {
            { LV2_OPTIONS_INSTANCE, 0, map->map (map->handle, LV2_UI__scaleFactor), sizeof (float), map->map (map->handle, LV2_ATOM__Float), &scale },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (hostScale.has_value() ? options : options + 1) };
        const LV2_Feature* features[] { &mapFeature, &parentFeature, &instanceFeature, &resize, &idle, &optionsFeature, nullptr };

        const auto bundle = juce::File (bundleUnderTest().path).getFullPathName() + "/";
        handle = descriptor->instantiate (
            descriptor,
            lv2Uri.toRawUTF8(),
            bundle.toRawUTF8(),
            [] (LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol, const void* data) {
                auto& writes = static_cast<EmbeddedEditor*> (self)->portWrites;

                // Only ui:floatProtocol (0) carries a float; anything else is recorded as a NaN.
                float value = std::numeric_limits<float>::quiet_NaN();

                if (protocol == 0 && size == sizeof (float))
                    std::memcpy (&value, data, sizeof (float));

                writes.push_back ({ port, value });
            },
            this,
            &widget,
            features);
        idleInterface = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        resizeInterface = static_cast<const LV2UI_Resize*> (descriptor->extension_data (LV2_UI__resize));
    }

    ~EmbeddedEditor()
    {
        if (handle != nullptr)
            editorDescriptor()->cleanup (handle);

        if (display != nullptr)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }
    }

    bool isValid() const { return handle != nullptr && widget != nullptr && idleInterface != nullptr && resizeInterface != nullptr; }

    // The host asks the editor to take a size.
    void askFor (Size size) { resizeInterface->ui_resize (handle, size.width, size.height); }

    // The editor's window as the X server has it once the editor has handled its events: the size
    // expected, or any once the editor has asked the host for one. The deadline only bounds a
    // failure; a loaded two-core machine has needed seconds.
    Size settledSize (std::optional<Size> expected = std::nullopt)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        auto size = windowSize();

        while (std::chrono::steady_clock::now() < deadline)
        {
            idleOnce();
            size = windowSize();

            if (expected.has_value() ? size == *expected : ! requests.empty())
                break;
        }

        return size;
    }

    // What a host's main loop does between events: the editor's idle calls, painting among them.
    void runFor (std::chrono::milliseconds duration)
    {
        const auto deadline = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < deadline)
            idleOnce();
    }

    XSizeHints sizeHints()
    {
        XSizeHints hints {};
        long supplied = 0;
        XGetWMNormalHints (display, window(), &hints, &supplied);
        return hints;
    }

    // The host's main loop until the editor has written as many port values as given, or for a
    // second longer when none more are awaited (to see that none come).
    void idleUntilWrites (size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (count > portWrites.size() ? 10 : 1);

        while (std::chrono::steady_clock::now() < deadline && portWrites.size() < count + (count == portWrites.size() ? 1 : 0))
            idleOnce();
    }

    // What the editor asked the host for, through its ui:resize feature.
    std::vector<Size> requests;

    // What the editor wrote to the plug-in's ports through the host: port number and value.
    std::vector<std::pair<uint32_t, float>> portWrites;

private:
    void idleOnce()
    {
        idleInterface->idle (handle);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    static const LV2UI_Descriptor* editorDescriptor()
    {
        static const Lv2Module module;
        return module.editor;
    }

    Window window() const { return static_cast<Window> (reinterpret_cast<uintptr_t> (widget)); }

    Size windowSize()
    {
        XSync (display, False);
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry (display, window(), &root, &x, &y, &width, &height, &border, &depth);
        return { static_cast<int> (width), static_cast<int> (height) };
    }

    Display* display = nullptr;
    Window parent = 0;
    float scale = 0.0f;
    LV2UI_Resize resizeFeature {};
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    const LV2UI_Resize* resizeInterface = nullptr;
};

struct Lv2EditorResize : ::testing::Test
{
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (OrbivexLv2EditorHostTests gives it one)";

        ASSERT_TRUE (plugin.isValid());
        editor.emplace (plugin);
        ASSERT_TRUE (editor->isValid());
    }

    Lv2Instance plugin;
    std::optional<EmbeddedEditor> editor;
};

// suil and hosts like it read the limits from the editor window's size hints, and take its base
// size as the one it wants.
TEST_F (Lv2EditorResize, TheWindowGivesTheEditorsLimitsAsSizeHints)
{
    const auto opened = editor->settledSize();
    ASSERT_FALSE (editor->requests.empty()) << "the editor never told the host its size";
    EXPECT_EQ (editor->requests.back(), opened);

    const auto hints = editor->sizeHints();
    EXPECT_EQ (hints.flags & (PMinSize | PMaxSize | PBaseSize), PMinSize | PMaxSize | PBaseSize);
    EXPECT_EQ ((Size { hints.min_width, hints.min_height }), minimumSize);
    EXPECT_EQ ((Size { hints.max_width, hints.max_height }), maximumSize);
    EXPECT_EQ ((Size { hints.base_width, hints.base_height }), opened);
}

// Both directions: a size within the limits is taken as asked; past either limit the editor keeps
// it and tells the host the size it took.
TEST_F (Lv2EditorResize, AHostsRequestIsTakenWithinTheEditorsLimits)
{
    struct Case
    {
        const char* what;
        Size asked, taken;
    };

    constexpr Case cases[] {
        { "smaller, within the limits", { 1100, 700 }, { 1100, 700 } },
        { "larger, within the limits", { 1500, 1100 }, { 1500, 1100 } },
        { "past the maximum", { 3000, 2000 }, maximumSize },
        { "24,000 px square", { 24000, 24000 }, maximumSize },
        { "below the minimum", { 500, 300 }, minimumSize },
        { "no size at all", { 0, -5 }, minimumSize },
        { "back within the limits", { 1300, 900 }, { 1300, 900 } },
    };

    editor->settledSize();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor->requests.clear();
        editor->askFor (c.asked);

        EXPECT_EQ (editor->settledSize (c.taken), c.taken);
        EXPECT_EQ ((Size { editor->sizeHints().base_width, editor->sizeHints().base_height }), c.taken);

        if (c.taken == c.asked)
            EXPECT_TRUE (editor->requests.empty()) << "the host was told the size it asked for";
        else
            EXPECT_EQ (editor->requests, std::vector<Size> { c.taken });
    }
}

using Lv2EditorInItsHost = Lv2EditorResize;

// The process's locale is the host's. Built on JUCE 8, the framework asked for the user's language at
// every text it laid out by making the user's locale the process's own: a host that keeps the C
// locale, and prints or reads numbers with the C library, met decimal commas once the editor painted.
TEST_F (Lv2EditorInItsHost, ThePaintedEditorLeavesTheHostsLocaleAlone)
{
    const ScopedHostLocale locale ("C.UTF-8");
    ASSERT_TRUE (locale.isReady());

    // A new size repaints everything.
    editor->settledSize();
    editor->askFor ({ 1300, 900 });
    editor->settledSize (Size { 1300, 900 });
    editor->runFor (std::chrono::milliseconds (500));
    EXPECT_EQ (ScopedHostLocale::current(), "C");
}

// A plug-in cannot write its input ports: what changes inside it reaches the host's control ports,
// and so its generic panel, through the editor's writes on the host's thread. Only a value the port
// does not hold is written, and once: the host's own writes come back as nothing.
using Lv2EditorPortWrites = Lv2EditorResize;

TEST_F (Lv2EditorPortWrites, WhatThePluginChangesIsWrittenToItsPorts)
{
    plugin.connectAll();
    plugin.activate();
    plugin.run (256);

    editor->idleUntilWrites (0);
    EXPECT_TRUE (editor->portWrites.empty()) << "the ports already hold the values in force";

    // A change made inside the plug-in (the properties carry the editor's, and a restored state's).
    plugin.addPatchSet ("manualBpm", plugin.map (LV2_ATOM__Float), 97.25);
    plugin.addPatchSet ("useHost", plugin.map (LV2_ATOM__Bool), 0.0);
    plugin.run (256);
    editor->idleUntilWrites (2);
    ASSERT_EQ (editor->portWrites.size(), 2u);
    EXPECT_EQ (editor->portWrites[0], (std::pair<uint32_t, float> { useHostControl, 0.0f }));
    EXPECT_EQ (editor->portWrites[1], (std::pair<uint32_t, float> { manualBpmControl, 97.25f }));

    // The host takes the writes into its ports, as hosts do: nothing comes back.
    plugin.setControl (useHostControl, 0.0f);
    plugin.setControl (manualBpmControl, 97.25f);
    plugin.run (256);
    editor->portWrites.clear();
    editor->idleUntilWrites (0);
    EXPECT_TRUE (editor->portWrites.empty());

    // A value of the host's own, within the range, is the port's already.
    plugin.setControl (manualBpmControl, 110.0f);
    plugin.run (256);
    editor->idleUntilWrites (0);
    EXPECT_TRUE (editor->portWrites.empty());

    // One out of range is taken within it, which the host's panel is then told.
    plugin.setControl (manualBpmControl, 5.0f);
    plugin.run (256);
    editor->idleUntilWrites (1);
    ASSERT_EQ (editor->portWrites.size(), 1u);
    EXPECT_EQ (editor->portWrites[0], (std::pair<uint32_t, float> { manualBpmControl, 20.0f }));
}

// The scale a host gives (ui:scaleFactor) wins over the desktop's, and the editor's limits reach
// the host at that scale.
TEST (Lv2EditorScale, TheHostsScaleWinsOverTheDesktops)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (OrbivexLv2EditorHostTests gives it one)";

    struct Case
    {
        const char* what;
        const char* gdkScale;
        std::optional<float> hostScale;
        int scale;
    };

    const Case cases[] {
        { "GDK_SCALE=2, the host's 1", "2", 1.0f, 1 },
        { "no desktop scale, the host's 2", nullptr, 2.0f, 2 },
        { "no scale from either", nullptr, std::nullopt, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.gdkScale != nullptr)
            setenv ("GDK_SCALE", c.gdkScale, 1);
        else
            unsetenv ("GDK_SCALE");

        Lv2Instance plugin;
        ASSERT_TRUE (plugin.isValid());
        EmbeddedEditor editor (plugin, c.hostScale);
        ASSERT_TRUE (editor.isValid());

        const auto opened = editor.settledSize();
        ASSERT_FALSE (editor.requests.empty()) << "the editor never told the host its size";
        EXPECT_EQ (editor.requests.back(), opened);

        const auto hints = editor.sizeHints();
        EXPECT_EQ ((Size { hints.min_width, hints.min_height }), (Size { minimumSize.width * c.scale, minimumSize.height * c.scale }));
        EXPECT_EQ ((Size { hints.max_width, hints.max_height }), (Size { maximumSize.width * c.scale, maximumSize.height * c.scale }));
        EXPECT_GE (opened.width, minimumSize.width * c.scale);
        EXPECT_GE (opened.height, minimumSize.height * c.scale);
    }

    unsetenv ("GDK_SCALE");
}
}
