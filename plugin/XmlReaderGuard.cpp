#include "plugin/XmlReaderGuard.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <iterator>

namespace
{
constexpr std::string_view whiteSpace { " \t\r\n" };

bool isCanonicalUtf8 (std::string_view text)
{
    const auto length = static_cast<int> (text.size());

    if (! juce::CharPointer_UTF8::isValidString (text.data(), length))
        return false;

    // The framework's check lets overlong forms through; text whose code points do not encode back
    // to the same bytes is one of them.
    const auto decoded = juce::String::fromUTF8 (text.data(), length);
    return std::string_view (juce::String (decoded.toUTF32()).toRawUTF8()) == text;
}

bool hasInnerProcessingInstruction (std::string_view text)
{
    const auto instruction = text.find ("<?");

    return instruction != std::string_view::npos
           && (instruction != text.find_first_not_of (whiteSpace) || text.find ("<?", instruction + 2) != std::string_view::npos);
}

// Without a DTD only the predefined entities and character references are well-formed. The
// reader compares the predefined names without regard to case, so this does too.
bool hasUndeclaredEntity (std::string_view text)
{
    constexpr std::string_view predefined[] { "amp;", "quot;", "apos;", "lt;", "gt;" };

    const auto startsWithIgnoringCase = [] (std::string_view s, std::string_view prefix) {
        return s.size() >= prefix.size()
               && std::equal (prefix.begin(), prefix.end(), s.begin(), [] (char a, char b) { return std::tolower (static_cast<unsigned char> (a)) == std::tolower (static_cast<unsigned char> (b)); });
    };

    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at + 1))
    {
        const auto rest = text.substr (at + 1);

        if (! rest.empty() && rest.front() == '#')
            continue;

        if (std::none_of (std::begin (predefined), std::end (predefined), [&] (auto name) { return startsWithIgnoringCase (rest, name); }))
            return true;
    }

    return false;
}
}

namespace orbivex
{
bool isSafeForXmlReader (std::string_view text)
{
    return isCanonicalUtf8 (text) && ! hasInnerProcessingInstruction (text) && ! hasUndeclaredEntity (text);
}

bool endsInsideEntity (std::string_view text)
{
    const auto ampersand = text.rfind ('&');
    return ampersand != std::string_view::npos && text.find (';', ampersand) == std::string_view::npos;
}

bool frameworkCanReadXmlText (std::string_view text)
{
    return isSafeForXmlReader (text) && ! endsInsideEntity (text);
}

bool frameworkCanReadSettings (const juce::File& file)
{
    if (! file.existsAsFile())
        return true;

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.isEmpty())
        return true;

    // Read as the framework does: after a UTF-8 byte order mark, up to the first zero byte.
    auto text = std::string_view (static_cast<const char*> (data.getData()), data.getSize());
    text = text.substr (0, text.find ('\0'));

    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);

    return frameworkCanReadXmlText (text);
}
}
