/*
 * Replaces Xlib's process-wide error handler with a silent one.
 */
#include "support/HostXErrors.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#include <X11/Xlib.h>

void ignoreXErrorsAsHostsDo()
{
    // A lost connection still exits, through Xlib's separate I/O error handler.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
#else
void ignoreXErrorsAsHostsDo() {}
#endif
