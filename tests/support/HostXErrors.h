#pragma once

// As Gtk and Qt hosts do, X errors are ignored: outside a JUCE application the framework installs
// no handler of its own, it asks a server without a window manager for atoms that server lacks, and
// Xlib's default handler would end the process on that error. Does nothing where there is no X.
void ignoreXErrorsAsHostsDo();
