#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The settings files of the editor and of the standalone, judged and, where damaged, moved aside
// before the framework opens them.
// True unless the file is damaged: not a regular one (a pipe, which opening would block on, a
// device, which never ends), larger than maximumXmlBytes, not canonical UTF-8 throughout or
// holding a zero byte, not one complete document in the plain form (XmlReaderGuard.h), or holding
// a value that is not plain either. Nothing is opened for reading before the kind and size are
// known. A missing or unreadable file, a folder and a blank file pass, since the framework starts
// afresh on those. A saved plug-in state in it ("filterState") must name the byte count of its
// base-64 text exactly, as the framework writes it.
bool isUndamagedSettingsFile (const juce::File& file);

// Moves a damaged settings file to a new ".damaged" sibling, so the user keeps it and the framework
// starts afresh. True when the framework may now open the place: the file was fine, or it has been
// moved.
bool setAsideIfDamaged (const juce::File& file);

// The file to open for the settings file at a place, once setAsideIfDamaged has let it
// through: the place itself or, where it is a symbolic link (as dotfiles managers keep them), the
// file the link leads to, so that saving, which replaces the file it is given, writes through the
// link and leaves it a link. Nothing when the file must not be read or the links lead round in a
// circle.
std::optional<juce::File> settingsFileToOpen (const juce::File& place);
