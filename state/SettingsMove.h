#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Takes a settings file over from the place an earlier version kept it, once, without ever losing
// it on the way. A plain file is moved: on one file system as it is, onto another by a copy that
// only counts once it is complete (written beside its place, then put there) and has read back the
// same, and only then is the earlier file removed. A file reached through a link (the file itself
// a link, or its folder) stays where the link leads, and the new place becomes a link to it: no link
// is ever removed, replaced or pointed elsewhere. Where nothing can be moved, the earlier place
// keeps working. Anything at the new place stays, but for an empty or cut-off copy of the earlier
// file, which a copy that failed halfway leaves and the move then finishes.
class SettingsMove
{
public:
    // Writes all of the bytes to an open file; false when they were not all written.
    using Writer = std::function<bool (int fileDescriptor, const juce::MemoryBlock& bytes)>;

    SettingsMove (juce::File earlierPlace, juce::File newPlace, Writer writerToUse = writeCompletely);

    // Moves what can be moved safely and returns the place to read and write the settings at: the
    // new one, or the earlier one while the file there cannot be moved.
    juce::File run() const;

    static bool writeCompletely (int fileDescriptor, const juce::MemoryBlock& bytes);

private:
    juce::File earlier;
    juce::File place;
    Writer writer;
};
