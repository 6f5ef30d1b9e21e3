#include "state/XmlReaderGuard.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The highest code point, and the surrogates, which neither a character nor a reference may be.
constexpr juce::uint32 lastCodePoint = 0x10ffff;
constexpr juce::uint32 firstSurrogate = 0xd800;
constexpr juce::uint32 lastSurrogate = 0xdfff;
}

bool isCanonicalUtf8 (std::string_view text)
{
    const auto length = static_cast<int> (text.size());

    if (! juce::CharPointer_UTF8::isValidString (text.data(), length))
        return false;

    // The framework's check lets overlong forms through; text whose code points do not encode back
    // to the same bytes is one of them.
    const auto decoded = juce::String::fromUTF8 (text.data(), length);

    if (std::string_view (juce::String (decoded.toUTF32()).toRawUTF8()) != text)
        return false;

    // It lets encoded surrogates through too, which its writer then saves as character references
    // that no reader may take: a state holding one would not restore from its own next save.
    for (auto p = decoded.getCharPointer(); ! p.isEmpty();)
        if (const auto c = static_cast<juce::uint32> (p.getAndAdvance()); c >= firstSurrogate && c <= lastSurrogate)
            return false;

    return true;
}

namespace
{
// Without a DTD (none of our files has one) only these and character references are well-formed.
// The reader compares the names without regard to case, so the checks here do too.
constexpr std::string_view predefinedEntities[] { "amp;", "quot;", "apos;", "lt;", "gt;" };

bool startsWithIgnoringCase (std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size()
           && std::equal (prefix.begin(), prefix.end(), s.begin(), [] (char a, char b) { return std::tolower (static_cast<unsigned char> (a)) == std::tolower (static_cast<unsigned char> (b)); });
}

// Walks a text as the framework's reader would, but accepts only the plain form of XML that
// writers produce: wherever the reader bends the rules (a space after '<', an unquoted attribute,
// a close tag with junk in it, a character reference it half reads) it may see other nesting than
// the text has, and no file of ours is written so.
class ShapeScanner
{
public:
    ShapeScanner (std::string_view textToScan, int depthLimit)
        : text (textToScan)
        , maximumDepth (depthLimit)
    {
    }

    XmlShape scan()
    {
        if (! skipProlog())
            return XmlShape::damaged;

        if (at == text.size() || text[at] != '<')
            return XmlShape::noElement;

        return readFirstElement() ? XmlShape::wellFormed : XmlShape::damaged;
    }

private:
    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isTagSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool startsWith (std::string_view prefix) const { return text.substr (at, prefix.size()) == prefix; }

    enum class Section
    {
        absent,
        skipped,
        unterminated
    };

    // Skips the first of these sections (a comment, say: its opening and closing) that starts here.
    Section skipSection (std::initializer_list<std::pair<std::string_view, std::string_view>> kinds)
    {
        for (const auto& [opening, closing] : kinds)
        {
            if (! startsWith (opening))
                continue;

            const auto end = text.find (closing, at + opening.size());

            if (end == std::string_view::npos)
                return Section::unterminated;

            at = end + closing.size();
            return Section::skipped;
        }

        return Section::absent;
    }

    // The code point at the current position, if it is well-formed UTF-8, and its length.
    std::optional<std::pair<juce::juce_wchar, size_t>> codePointHere() const
    {
        const auto rest = text.substr (at, 4);
        const auto lead = static_cast<unsigned char> (rest.front());
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
                                            : (lead >> 4) == 0xe   ? 3
                                            : (lead >> 3) == 0x1e  ? 4
                                                                   : 0;

        if (length == 0 || rest.size() < length || ! isCanonicalUtf8 (rest.substr (0, length)))
            return std::nullopt;

        const auto decoded = juce::String::fromUTF8 (rest.data(), static_cast<int> (length));
        return std::make_pair (decoded[0], length);
    }

    // As the reader does before the first element: white space (as the framework judges it),
    // comments and processing instructions, the declaration among them.
    bool skipProlog()
    {
        while (at < text.size())
        {
            if (const auto section = skipSection ({ { "<!--", "-->" }, { "<?", "?>" } }); section != Section::absent)
            {
                if (section == Section::unterminated)
                    return false;
            }
            else if (const auto c = codePointHere(); ! c.has_value())
            {
                return false;
            }
            else if (juce::CharacterFunctions::isWhitespace (c->first))
            {
                at += c->second;
            }
            else
            {
                break;
            }
        }

        return true;
    }

    std::string_view readName()
    {
        const auto start = at;

        while (at < text.size() && isNameChar (text[at]))
            ++at;

        return text.substr (start, at - start);
    }

    void skipTagSpace()
    {
        while (at < text.size() && isTagSpace (text[at]))
            ++at;
    }

    bool readNumber (int base, size_t maximumDigits, juce::uint32& value)
    {
        const auto start = at;
        value = 0;

        for (; at < text.size() && at - start < maximumDigits; ++at)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (text[at])));

            if (digit < 0 || digit >= base)
                break;

            value = value * static_cast<juce::uint32> (base) + static_cast<juce::uint32> (digit);
        }

        return at > start;
    }

    // At an '&': one of the predefined entities (in any case, as the reader compares them) or a
    // character reference to a character a string can hold, each closed by its ';'.
    bool readEntity()
    {
        ++at;

        for (const auto name : predefinedEntities)
        {
            if (startsWithIgnoringCase (text.substr (at), name))
            {
                at += name.size();
                return true;
            }
        }

        if (! startsWith ("#"))
            return false;

        ++at;
        const auto hex = startsWith ("x") || startsWith ("X");
        at += hex ? 1 : 0;

        juce::uint32 codePoint = 0;

        if (! readNumber (hex ? 16 : 10, hex ? 6 : 7, codePoint) || ! startsWith (";"))
            return false;

        ++at;
        return codePoint != 0 && codePoint <= lastCodePoint && (codePoint < firstSurrogate || codePoint > lastSurrogate);
    }

    bool readQuotedValue()
    {
        const auto quote = text[at++];

        while (at < text.size() && text[at] != quote)
        {
            if (text[at] == '<')
                return false;

            if (text[at] == '&')
            {
                if (! readEntity())
                    return false;
            }
            else
            {
                ++at;
            }
        }

        if (at == text.size())
            return false;

        ++at;
        return true;
    }

    // At a '<' followed by a name: its attributes, then whether it is empty or opens.
    enum class Tag
    {
        broken,
        empty,
        opening
    };

    Tag readStartTag (std::string_view& name)
    {
        ++at;
        name = readName();

        if (name.empty())
            return Tag::broken;

        for (;;)
        {
            skipTagSpace();

            if (at == text.size())
                return Tag::broken;

            if (startsWith ("/>"))
            {
                at += 2;
                return Tag::empty;
            }

            if (text[at] == '>')
            {
                ++at;
                return Tag::opening;
            }

            if (readName().empty())
                return Tag::broken;

            skipTagSpace();

            if (! startsWith ("="))
                return Tag::broken;

            ++at;
            skipTagSpace();

            if (! (startsWith ("\"") || startsWith ("'")) || ! readQuotedValue())
                return Tag::broken;
        }
    }

    bool readFirstElement()
    {
        std::vector<std::string_view> open;

        for (;;)
        {
            // At a '<' that begins an element.
            std::string_view name;
            const auto tag = readStartTag (name);

            if (tag == Tag::broken)
                return false;

            if (static_cast<int> (open.size()) >= maximumDepth)
                return false;

            if (tag == Tag::opening)
                open.push_back (name);
            else if (open.empty())
                return true;

            if (! readContentUpToElement (open))
                return false;

            if (open.empty())
                return true;
        }
    }

    // Text, comments, character data and close tags, up to the next element's '<' or the close of
    // the first element.
    bool readContentUpToElement (std::vector<std::string_view>& open)
    {
        while (! open.empty())
        {
            if (at == text.size())
                return false;

            const auto c = text[at];

            if (c == '&')
            {
                if (! readEntity())
                    return false;
            }
            else if (c != '<')
            {
                ++at;
            }
            else if (startsWith ("</"))
            {
                at += 2;

                if (readName() != open.back())
                    return false;

                skipTagSpace();

                if (! startsWith (">"))
                    return false;

                ++at;
                open.pop_back();
            }
            else if (const auto section = skipSection ({ { "<!--", "-->" }, { "<![CDATA[", "]]>" } }); section == Section::unterminated)
            {
                return false;
            }
            else if (section == Section::absent)
            {
                return at + 1 < text.size() && isNameChar (text[at + 1]);
            }
        }

        return true;
    }

    std::string_view text;
    int maximumDepth;
    size_t at = 0;
};
}

XmlShape xmlShapeOf (std::string_view text, int maximumDepth)
{
    return ShapeScanner (text, maximumDepth).scan();
}

bool isPlainValue (std::string_view value)
{
    // Kept two levels below the limit: once saved, the value sits inside the file's own two.
    return isCanonicalUtf8 (value) && xmlShapeOf (value, maximumXmlDepth - 2) != XmlShape::damaged;
}
