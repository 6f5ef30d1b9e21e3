#include "state/SettingsMove.h"

#include "state/XmlReaderGuard.h"

#include <cstring>
#include <filesystem>
#include <optional>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
namespace fs = std::filesystem;

fs::path pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

bool isThere (const fs::path& path)
{
    std::error_code error;
    return fs::exists (fs::symlink_status (path, error));
}

bool isLink (const fs::path& path)
{
    std::error_code error;
    return fs::is_symlink (fs::symlink_status (path, error));
}

// A settings file of a size Orbivex takes at all, read whole; nothing for anything else.
std::optional<juce::MemoryBlock> readSmallFile (const fs::path& path)
{
    // Only a plain file is opened: opening a device can do more than read it.
    std::error_code error;

    if (! fs::is_regular_file (fs::symlink_status (path, error)))
        return std::nullopt;

    const auto fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return std::nullopt;

    struct stat info = {};
    std::optional<juce::MemoryBlock> bytes;

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && static_cast<size_t> (info.st_size) <= maximumXmlBytes)
    {
        juce::MemoryBlock block (static_cast<size_t> (info.st_size) + 1);
        size_t length = 0;

        for (;;)
        {
            const auto got = ::read (fd, static_cast<char*> (block.getData()) + length, block.getSize() - length);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
            {
                if (got == 0)
                {
                    block.setSize (length);
                    bytes = std::move (block);
                }

                break;
            }

            length += static_cast<size_t> (got);

            // Grown since it was looked at: not a file to move now.
            if (length == block.getSize())
                break;
        }
    }

    ::close (fd);
    return bytes;
}

// What a failed copy leaves: the first bytes of the earlier file, or none of them.
bool isCutOffCopyOf (const fs::path& path, const juce::MemoryBlock& earlierBytes)
{
    const auto bytes = readSmallFile (path);
    // An empty block has no data to compare, and memcmp must not be handed its null pointer.
    return bytes.has_value() && bytes->getSize() < earlierBytes.getSize()
           && (bytes->isEmpty() || std::memcmp (bytes->getData(), earlierBytes.getData(), bytes->getSize()) == 0);
}

// The earlier file's folder goes once nothing else is in it, unless it is a link: a link to a
// folder leads to more than this program's file.
void removeEarlier (const fs::path& earlier)
{
    std::error_code error;

    if (fs::remove (earlier, error) && ! isLink (earlier.parent_path()))
        fs::remove (earlier.parent_path(), error);
}

// Where a link really leads: a relative one from the folder it really lives in, which may itself
// be reached through links. Nothing when that cannot be told.
std::optional<fs::path> resolvedTarget (const fs::path& file)
{
    std::error_code error;
    const auto folder = fs::canonical (file.parent_path(), error);

    if (error)
        return std::nullopt;

    if (! isLink (file))
        return folder / file.filename();

    const auto target = fs::read_symlink (file, error);

    if (error)
        return std::nullopt;

    if (target.is_absolute())
        return target;

    // The folder is canonical, so its own ".." steps are exact; the rest is left to the system.
    auto resolved = folder;
    auto part = target.begin();

    for (; part != target.end() && *part == ".."; ++part)
        resolved = resolved.parent_path();

    for (; part != target.end(); ++part)
        resolved /= *part;

    return resolved;
}

// Reached through a link: what it leads to stays where the user keeps it, and the new place leads
// there too. True when the new place is to be used.
bool linkToWhatItLeadsTo (const fs::path& source, const fs::path& target)
{
    if (isThere (target))
        return true;

    // A link that leads nowhere yet (a drive not mounted, a dotfiles folder not yet checked out) is
    // left to lead there.
    std::error_code error;
    const auto linked = resolvedTarget (source);

    if (! linked.has_value() || ! fs::exists (fs::status (*linked, error)))
        return false;

    fs::create_directories (target.parent_path(), error);
    fs::create_symlink (*linked, target, error);
    return ! error || isThere (target);
}

// A complete copy beside the new place, put there only once all of it is written: onto nothing,
// or onto the cut-off copy a failed one left. True when the copy is there and reads back the same.
bool copyWhole (const fs::path& source, const fs::path& target, const juce::MemoryBlock& bytes, bool replaceCutOff, const SettingsMove::Writer& writer)
{
    auto temporary = target.string() + ".moving-XXXXXX";
    const auto fd = ::mkstemp (temporary.data());

    if (fd < 0)
        return false;

    struct stat info = {};
    auto written = ::stat (source.c_str(), &info) == 0 && ::fchmod (fd, info.st_mode & 0777) == 0 && writer (fd, bytes) && ::fsync (fd) == 0;
    struct stat copy = {};
    written = ::fstat (fd, &copy) == 0 && written;
    written = ::close (fd) == 0 && written;

    // A link, unlike a rename, never replaces a file another program put there meanwhile.
    const auto published = written && (replaceCutOff ? ::rename (temporary.c_str(), target.c_str()) : ::link (temporary.c_str(), target.c_str())) == 0;
    ::unlink (temporary.c_str());

    if (! published)
        return false;

    if (const auto readBack = readSmallFile (target); readBack.has_value() && *readBack == bytes)
        return true;

    // Ours, and not what it should be: it must not hide the earlier file.
    struct stat now = {};

    if (::stat (target.c_str(), &now) == 0 && now.st_ino == copy.st_ino && now.st_dev == copy.st_dev)
        ::unlink (target.c_str());

    return false;
}

// A file of its own: given its new name, and only then rid of the earlier one. True when the new
// place is to be used.
bool moveFile (const fs::path& source, const fs::path& target, const SettingsMove::Writer& writer)
{
    const auto bytes = readSmallFile (source);
    const auto replaceCutOff = isThere (target) && bytes.has_value() && isCutOffCopyOf (target, *bytes);

    // Anything else there is what a program wrote, or the user put, there.
    if (isThere (target) && ! replaceCutOff)
        return true;

    std::error_code error;
    fs::create_directories (target.parent_path(), error);

    // On one file system the file itself takes the new name; a link never replaces what appeared
    // there meanwhile.
    if (! replaceCutOff && ::link (source.c_str(), target.c_str()) == 0)
    {
        removeEarlier (source);
        return true;
    }

    if (isThere (target) && ! replaceCutOff)
        return true;

    // Elsewhere, or where the file system has no hard links, only a plain file of settings size is
    // copied; anything else stays where it is.
    if (! bytes.has_value())
        return false;

    // A copy that did not get there leaves the new place to what another program put there.
    if (! copyWhole (source, target, *bytes, replaceCutOff, writer))
        return isThere (target) && ! replaceCutOff;

    removeEarlier (source);
    return true;
}
#endif
}

SettingsMove::SettingsMove (juce::File earlierPlace, juce::File newPlace, Writer writerToUse)
    : earlier (std::move (earlierPlace))
    , place (std::move (newPlace))
    , writer (std::move (writerToUse))
{
}

bool SettingsMove::writeCompletely (int fileDescriptor, const juce::MemoryBlock& bytes)
{
#if JUCE_LINUX || JUCE_BSD
    for (size_t written = 0; written < bytes.getSize();)
    {
        const auto done = ::write (fileDescriptor, static_cast<const char*> (bytes.getData()) + written, bytes.getSize() - written);

        if (done < 0 && errno == EINTR)
            continue;

        if (done <= 0)
            return false;

        written += static_cast<size_t> (done);
    }

    return true;
#else
    juce::ignoreUnused (fileDescriptor, bytes);
    return false;
#endif
}

juce::File SettingsMove::run() const
{
#if JUCE_LINUX || JUCE_BSD
    const auto source = pathOf (earlier);
    const auto target = pathOf (place);

    if (! isThere (source))
        return place;

    const auto moved = isLink (source) || isLink (source.parent_path()) ? linkToWhatItLeadsTo (source, target) : moveFile (source, target, writer);
    return moved ? place : earlier;
#else
    return place;
#endif
}
