/*
 * Feeds strings to readTempoText and checks the optional number that comes back, sign included. A
 * table pairs each text with an exact double or with no value, and a second test tries inputs of a
 * hundred thousand digits. Comparisons allow no tolerance, so a result off by the last bit fails.
 */
#include "core/TempoText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace
{
struct TextCase
{
    std::string text;
    // No value means the text was refused; zero and infinity are results of an accepted one.
    std::optional<double> expected;
};

const auto infinity = std::numeric_limits<double>::infinity();

// Four hundred zeros exceed a double's decimal range of about 308, so "1", these and "e-398" give
// 100 only if digits and exponent are weighed together.
std::string zeros (size_t count) { return std::string (count, '0'); }

TEST (TempoText, ReadsDecimalNumbersExactlyAndNothingElse)
{
    const TextCase cases[] = {
        { "98.5", 98.5 },
        { "  98.5\t", 98.5 },
        { "+150", 150.0 },
        { "-60", -60.0 },
        { ".5", 0.5 },
        { "120.", 120.0 },
        { "1.2e2", 120.0 },
        { "12E+1", 120.0 },
        { "98.5 BPM", 98.5 },
        { "98.5bpm", 98.5 },
        // The framework's own reader takes these as 120 and as 0 (a tempo of 20).
        { "1.2e4294967298", infinity },
        { zeros (400) + "1.2e2", 120.0 },
        { "0." + zeros (400) + "12e403", 120.0 },
        { "1" + zeros (400) + "e-398", 100.0 },
        // Beyond a double either way: infinite or zero, keeping the sign.
        { "1e400", infinity },
        { "-1e400", -infinity },
        { "1e-400", 0.0 },
        { "-1.2e-4294967298", -0.0 },
        { "0e4294967298", 0.0 },
        // No tempo in these.
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "abc", std::nullopt },
        { "nan", std::nullopt },
        { "NaN", std::nullopt },
        { "-nan", std::nullopt },
        { "inf", std::nullopt },
        { "infinity", std::nullopt },
        { "0x20", std::nullopt },
        { "12abc", std::nullopt },
        { "1e", std::nullopt },
        { "1e+", std::nullopt },
        { ".", std::nullopt },
        { "-", std::nullopt },
        { "1.2.3", std::nullopt },
        { "98,5", std::nullopt },
        { "1 20", std::nullopt },
        { "BPM", std::nullopt },
        { "++1", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text.substr (0, 60) + "\"");
        const auto read = readTempoText (juce::String (c.text));

        // Must stop the test on a mismatch, or the reads below could dereference an empty
        // optional.
        ASSERT_EQ (read.has_value(), c.expected.has_value());

        if (c.expected)
        {
            EXPECT_EQ (*read, *c.expected);
            // -0.0 equals 0.0, so the comparison above cannot see a lost sign.
            EXPECT_EQ (std::signbit (*read), std::signbit (*c.expected));
        }
    }
}

TEST (TempoText, ReadsAHundredThousandDigitsWithoutLosingTheValue)
{
    EXPECT_EQ (readTempoText (juce::String (zeros (100000) + "98.5")), 98.5);
    EXPECT_EQ (readTempoText (juce::String ("98.5" + zeros (100000))), 98.5);
    // Zeros before the number or after its decimals change nothing, but here they multiply the
    // value.
    EXPECT_EQ (readTempoText (juce::String ("1" + zeros (100000))), infinity);
}
}
