#include "state/SettingsFileGuard.h"

#include "state/XmlReaderGuard.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
// The framework's property file layout.
constexpr const char* propertiesTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

bool isBlank (std::string_view text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return juce::CharacterFunctions::isWhitespace (c); });
}

// The standalone keeps the plug-in's state in its settings as the framework's base-64 text,
// "<byte count>.<characters>", and decodes it at start-up. The framework's writer always names the
// exact count of the characters, in its own alphabet: anything else is damage.
constexpr const char* pluginStateKey = "filterState";

bool isFrameworkBase64 (std::string_view text)
{
    if (text.empty())
        return true;

    const auto dot = text.find ('.');

    if (dot == 0 || dot == std::string_view::npos || dot > 10)
        return false;

    const auto count = text.substr (0, dot);
    const auto characters = text.substr (dot + 1);

    if (! std::all_of (count.begin(), count.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return false;

    const auto isAlphabet = [] (char c) { return c == '.' || c == '+' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };

    if (! std::all_of (characters.begin(), characters.end(), isAlphabet))
        return false;

    const auto bytes = std::stoull (std::string (count));
    return (bytes * 8 + 5) / 6 == characters.size();
}

// The framework's property file keeps each value as text, an element's value as that element
// written out on one line, and parses every one of them again whenever it saves: a value is judged
// as the file is, and the plug-in's state in it as the framework writes one.
bool everyValueIsPlain (std::string_view text)
{
    const auto document = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));

    if (document == nullptr || ! document->hasTagName (propertiesTag))
        return true;

    for (const auto* element : document->getChildWithTagNameIterator (valueTag))
    {
        if (element->getStringAttribute (nameAttribute).isEmpty())
            continue;

        const auto* child = element->getFirstChildElement();
        const auto value = child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                            : element->getStringAttribute (valueAttribute);

        if (! isPlainValue (value.toStdString()))
            return false;

        if (element->getStringAttribute (nameAttribute) == pluginStateKey && ! isFrameworkBase64 (value.toStdString()))
            return false;
    }

    return true;
}
}

bool isUndamagedSettingsFile (const juce::File& file)
{
    namespace fs = std::filesystem;
    const fs::path path (file.getFullPathName().toStdString());

    // The kind and size come from the file system alone: opening a pipe would block, and a device
    // never ends.
    std::error_code error;
    const auto status = fs::status (path, error);

    if (error || ! fs::exists (status) || fs::is_directory (status))
        return true;

    if (! fs::is_regular_file (status))
        return false;

    if (const auto size = fs::file_size (path, error); error || size > maximumXmlBytes)
        return false;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return true;

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, static_cast<ssize_t> (maximumXmlBytes + 1));

    if (data.getSize() > maximumXmlBytes)
        return false;

    // The framework would read up to the first zero byte; nothing it writes has one, so a zero is
    // a sign of damage, like any byte that is not UTF-8.
    auto text = std::string_view (static_cast<const char*> (data.getData()), data.getSize());

    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);

    if (text.find ('\0') != std::string_view::npos)
        return false;

    if (isBlank (text))
        return true;

    return isCanonicalUtf8 (text) && xmlShapeOf (text) == XmlShape::wellFormed && everyValueIsPlain (text);
}

bool setAsideIfDamaged (const juce::File& file)
{
    if (isUndamagedSettingsFile (file))
        return true;

    // Renamed, never copied: the framework's move falls back to copying, which would block on a
    // pipe or never end on a device.
    const auto aside = file.getSiblingFile (file.getFileName() + ".damaged").getNonexistentSibling();
    std::error_code error;
    std::filesystem::rename (file.getFullPathName().toStdString(), aside.getFullPathName().toStdString(), error);
    return ! error;
}

std::optional<juce::File> settingsFileToOpen (const juce::File& place)
{
    if (! setAsideIfDamaged (place))
        return std::nullopt;

    namespace fs = std::filesystem;
    fs::path path (place.getFullPathName().toStdString());

    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops)
    {
        std::error_code error;

        if (! fs::is_symlink (fs::symlink_status (path, error)))
            return juce::File (juce::String::fromUTF8 (path.string().c_str()));

        const auto target = fs::read_symlink (path, error);

        if (error)
            return std::nullopt;

        path = (target.is_absolute() ? target : path.parent_path() / target).lexically_normal();
    }

    return std::nullopt;
}
