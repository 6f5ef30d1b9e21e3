// orbivex-xsettings-owner NAME=INTEGER...: owns the XSETTINGS selection of screen 0 on $DISPLAY, as a
// desktop's settings daemon (GNOME's, Xfce's) does, and publishes the integer settings given. Prints
// "ready" once it owns the selection; each further line NAME=INTEGER on standard input changes or
// adds a setting, published with a new serial, and is answered "changed"; ends at the end of input.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace
{
std::map<std::string, std::int32_t> settings;
std::uint32_t serial = 0;

bool parseSetting (const std::string& text)
{
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0)
        return false;

    try
    {
        settings[text.substr (0, equals)] = static_cast<std::int32_t> (std::stol (text.substr (equals + 1)));
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void append32 (std::vector<unsigned char>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back (static_cast<unsigned char> (value >> (8 * i)));
}

// The XSETTINGS wire format, little-endian: a header, then each setting with its name padded to 4.
std::vector<unsigned char> encodedSettings()
{
    std::vector<unsigned char> bytes { 0 /* LSBFirst */, 0, 0, 0 };
    append32 (bytes, serial);
    append32 (bytes, static_cast<std::uint32_t> (settings.size()));

    for (const auto& [name, value] : settings)
    {
        bytes.push_back (0); // XSettingsTypeInteger
        bytes.push_back (0);
        bytes.push_back (static_cast<unsigned char> (name.size() & 0xff));
        bytes.push_back (static_cast<unsigned char> (name.size() >> 8));
        bytes.insert (bytes.end(), name.begin(), name.end());
        bytes.resize ((bytes.size() + 3) & ~static_cast<std::size_t> (3), 0);
        append32 (bytes, serial);
        append32 (bytes, static_cast<std::uint32_t> (value));
    }

    return bytes;
}

void publish (Display* display, Window window, Atom property)
{
    ++serial;
    const auto bytes = encodedSettings();
    XChangeProperty (display, window, property, property, 8, PropModeReplace, bytes.data(), static_cast<int> (bytes.size()));
    XSync (display, False);
}
}

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (! parseSetting (argv[i]))
        {
            std::fprintf (stderr, "usage: %s NAME=INTEGER...\n", argv[0]);
            return 2;
        }
    }

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }

    const auto root = RootWindow (display, 0);
    const auto selection = XInternAtom (display, "_XSETTINGS_S0", False);
    const auto property = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    const auto window = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);

    publish (display, window, property);
    XSetSelectionOwner (display, selection, window, CurrentTime);

    if (XGetSelectionOwner (display, selection) != window)
    {
        std::fprintf (stderr, "another program owns the XSETTINGS selection\n");
        return 1;
    }

    // ICCCM's announcement of a new manager, which XSETTINGS clients watch for on the root.
    XEvent announcement {};
    announcement.xclient.type = ClientMessage;
    announcement.xclient.window = root;
    announcement.xclient.message_type = XInternAtom (display, "MANAGER", False);
    announcement.xclient.format = 32;
    announcement.xclient.data.l[0] = CurrentTime;
    announcement.xclient.data.l[1] = static_cast<long> (selection);
    announcement.xclient.data.l[2] = static_cast<long> (window);
    XSendEvent (display, root, False, StructureNotifyMask, &announcement);
    XSync (display, False);

    std::cout << "ready" << std::endl;

    for (std::string line; std::getline (std::cin, line);)
    {
        if (parseSetting (line))
        {
            publish (display, window, property);
            std::cout << "changed" << std::endl;
        }
    }

    XCloseDisplay (display);
    return 0;
}
