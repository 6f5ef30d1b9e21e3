#pragma once

// Acts on a window from a connection of its own to the X server, as a window manager, a host or
// xdotool would: the program under test learns of it only through the events the server sends it.
// Returns once the server has carried the request out; false without a display.
bool resizeFromAnotherClient (unsigned long window, int width, int height);
