/*
 * Opens the editor in a host window and expects 1180 by 860, so the display must not limit the
 * height.
 */
#include "support/HostWindow.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
TEST (EditorWindow, OpensOnTheDesktopAtItsDefaultSize)
{
    OrbivexAudioProcessor processor;
    HostWindow host (processor);
    pumpMessages (200);

    auto& editor = host.get();
    EXPECT_TRUE (editor.isShowing());
    EXPECT_EQ (editor.getWidth(), 1180);
    EXPECT_EQ (editor.getHeight(), 860);
}
}
