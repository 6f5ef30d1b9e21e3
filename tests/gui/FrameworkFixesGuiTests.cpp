#include "support/MessageLoop.h"
#include "support/OtherXClient.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace
{
// A call that waits for the server's reply reads the events that came before it into Xlib's queue
// and leaves the connection unreadable: the framework dispatched them only once another event
// arrived. A window resized from outside while the editor's timer read a window property (every
// tick) never learnt its new size, and was neither laid out nor painted again.
TEST (FrameworkFixes, EventsReadWithAReplyAreDispatched)
{
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (40, 40, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    pumpMessages (300);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto handle = static_cast<unsigned long> (reinterpret_cast<std::uintptr_t> (peer->getNativeHandle()));
    ASSERT_TRUE (resizeFromAnotherClient (handle, 420, 260));

    // Reads the window's state from the server, and with the reply the resize's event.
    [[maybe_unused]] const auto minimised = peer->isMinimised();

    EXPECT_TRUE (pumpUntil ([&] { return window.getWidth() == 420 && window.getHeight() == 260; }, 3000))
        << "the window is still " << window.getWidth() << " x " << window.getHeight() << " after 3 s";
}
}
