#include "core/TempoText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace
{
constexpr const char* unitSuffix = "bpm";

// Past this an exponent only says "out of range"; a limit keeps the sum below from overflowing.
constexpr long long exponentLimit = 1'000'000'000LL;

bool isDigit (char c) { return c >= '0' && c <= '9'; }

// The parts of a decimal number, as positions in its text; empty when the text is something else.
struct DecimalParts
{
    bool negative = false;
    std::string_view integerDigits, fractionDigits;
    long long exponent = 0;
};

std::optional<DecimalParts> splitDecimal (std::string_view text)
{
    DecimalParts parts;
    size_t at = 0;

    const auto digitsFrom = [&text, &at] {
        const auto start = at;

        while (at < text.size() && isDigit (text[at]))
            ++at;

        return text.substr (start, at - start);
    };

    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        parts.negative = text[at++] == '-';

    parts.integerDigits = digitsFrom();

    if (at < text.size() && text[at] == '.')
    {
        ++at;
        parts.fractionDigits = digitsFrom();
    }

    if (parts.integerDigits.empty() && parts.fractionDigits.empty())
        return std::nullopt;

    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;
        const auto negativeExponent = at < text.size() && text[at] == '-';

        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;

        const auto exponentDigits = digitsFrom();

        if (exponentDigits.empty())
            return std::nullopt;

        for (const auto digit : exponentDigits)
            parts.exponent = std::min (parts.exponent * 10 + (digit - '0'), exponentLimit);

        if (negativeExponent)
            parts.exponent = -parts.exponent;
    }

    if (at != text.size())
        return std::nullopt;

    return parts;
}

// For a number the parser found out of range: whether it is too large (rather than too small),
// from the place of its first significant digit.
bool overflows (const DecimalParts& parts)
{
    long long magnitude = 0;

    if (const auto first = parts.integerDigits.find_first_not_of ('0'); first != std::string_view::npos)
    {
        magnitude = static_cast<long long> (parts.integerDigits.size() - first);
    }
    else
    {
        const auto firstInFraction = parts.fractionDigits.find_first_not_of ('0');

        if (firstInFraction == std::string_view::npos)
            return false;

        magnitude = -static_cast<long long> (firstInFraction);
    }

    return magnitude + parts.exponent > 0;
}
}

std::optional<double> readTempoText (const juce::String& text)
{
    auto trimmed = text.trim();

    if (trimmed.endsWithIgnoreCase (unitSuffix))
        trimmed = trimmed.dropLastCharacters (static_cast<int> (std::char_traits<char>::length (unitSuffix))).trimEnd();

    const auto utf8 = trimmed.toStdString();
    const auto parts = splitDecimal (utf8);

    if (! parts)
        return std::nullopt;

    // The parser takes no plus sign.
    const auto* first = utf8.data() + (utf8.front() == '+' ? 1 : 0);
    const auto* last = utf8.data() + utf8.size();

    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value);

    if (error == std::errc::result_out_of_range)
    {
        const auto magnitude = overflows (*parts) ? std::numeric_limits<double>::infinity() : 0.0;
        return parts->negative ? -magnitude : magnitude;
    }

    if (error != std::errc() || end != last)
        return std::nullopt;

    return value;
}
