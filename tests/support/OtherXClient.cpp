#include "support/OtherXClient.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

bool resizeFromAnotherClient (unsigned long window, int width, int height)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XResizeWindow (display, window, static_cast<unsigned int> (width), static_cast<unsigned int> (height));
    XSync (display, False);
    XCloseDisplay (display);

    // The server writes the window's owner its events when it next flushes, once it is idle.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    return true;
}
