/*
 * Checks the catalogue of daily space facts and the arithmetic that picks one for a date. The
 * catalogue tests walk all the entries and check their order, length, wording and uniqueness. The
 * date tests follow the path from a calendar date to an index, and from any integer to a stored
 * entry. Both halves rest on the same layout of 365 entries, with a theory at each index that
 * leaves 6 when divided by 7, so moving or adding an entry affects several tests.
 */
#include "facts/SpaceFacts.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace
{
// Without a colon this gives the whole text, so a theory that lacks one fails the later check that
// a colon and blank follow its topic.
juce::String topicOf (const SpaceFact& entry)
{
    return entry.text.upToFirstOccurrenceOf (":", false, false);
}

std::vector<juce::juce_wchar> nonAsciiCharacters (const juce::String& text)
{
    std::vector<juce::juce_wchar> found;

    // getAndAdvance steps by whole characters, not bytes, so a letter stored in two bytes is found
    // once.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c > (juce::juce_wchar) 0x7f)
            found.push_back (c);

    return found;
}

// Letters of the Latin-1 Supplement block; the C locale's iswalpha knows none of them.
bool isLatin1Letter (juce::juce_wchar c)
{
    // 0xd7 and 0xf7 are the multiplication and division signs, which sit among the letters of this
    // range.
    return c >= 0xc0 && c <= 0xff && c != 0xd7 && c != 0xf7;
}

int countOf (const juce::String& text, const juce::String& part)
{
    int count = 0;

    // Searching again from start + 1 also counts overlapping matches: "aa" is found twice in
    // "aaa".
    for (auto start = text.indexOf (part); start >= 0; start = text.indexOf (start + 1, part))
        ++count;

    return count;
}

// Months count from 0 and days from 1, as juce::Time gives them, so 1 March is month 2, day 1.
struct DateCase
{
    const char* name;
    int month;
    int dayOfMonth;
    int year;
    int expectedIndex;
};

void expectDateCases (const std::vector<DateCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (dayOfYearIndexForDate (c.month, c.dayOfMonth, c.year), c.expectedIndex);
    }
}
}

TEST (SpaceFactsCatalogue, TheoriesFallExactlyOnEverySeventhDay)
{
    int theories = 0;

    for (int i = 0; i < numSpaceFacts; ++i)
    {
        SCOPED_TRACE ("index " + std::to_string (i));
        // The theories are at 6, 13, 20 and so on up to 363, which is 6 + 51 * 7 and makes 52 of
        // them.
        EXPECT_EQ (getSpaceFact (i).isTheory, i % 7 == 6);
        theories += getSpaceFact (i).isTheory ? 1 : 0;
    }

    EXPECT_EQ (numSpaceFacts, 365);
    EXPECT_EQ (theories, 52);
}

TEST (SpaceFactsCatalogue, QuotedEntriesAreVerbatim)
{
    struct Quoted
    {
        int index;
        bool isTheory;
        const char* text;
    };

    // Takes both ends of the catalogue and a few entries between. An entry inserted or dropped on
    // the way would shift the later ones: 181 is a theory because 181 = 25 * 7 + 6, while 364 = 52
    // * 7 is a fact.
    const Quoted quoted[] {
        { 0, false, "A black hole formed from stellar collapse can have an event horizon only tens of kilometres across." },
        { 1, false, "The Milky Way is currently interacting gravitationally with several dwarf galaxies." },
        { 12, false, "A light-year is a distance, not a time: it is how far light travels through vacuum in one year." },
        { 13, true, "Great Filter: somewhere between lifeless chemistry and galaxy-spanning civilisation there may be one or more extraordinarily improbable steps. The unsettling question is whether the hardest filter lies behind us or ahead." },
        { 181, true, "White holes: the time-reversed mathematical cousin of a black hole allows matter and light to leave but nothing to enter. General relativity permits such solutions, but no white hole has ever been observed." },
        { 364, false, "Compact dwarf galaxies can pack stars into astonishingly small volumes." },
    };

    for (const auto& q : quoted)
    {
        SCOPED_TRACE ("index " + std::to_string (q.index));
        EXPECT_EQ (getSpaceFact (q.index).text, juce::String (q.text));
        EXPECT_EQ (getSpaceFact (q.index).isTheory, q.isTheory);
    }
}

TEST (SpaceFactsCatalogue, EachTextHasTheShapeAndLengthOfItsKind)
{
    for (int i = 0; i < numSpaceFacts; ++i)
    {
        const auto& entry = getSpaceFact (i);
        SCOPED_TRACE ("index " + std::to_string (i) + ": " + entry.text.toStdString());
        // Counted in characters, not bytes, so the limits below do not depend on the encoding.
        const auto length = entry.text.length();

        EXPECT_TRUE (entry.text.endsWithChar ('.'));
        EXPECT_EQ (entry.text, entry.text.trim());

        if (entry.isTheory)
        {
            // Topic, colon and blank, then one or two sentences.
            const auto topic = topicOf (entry);
            EXPECT_TRUE (topic.isNotEmpty());
            EXPECT_TRUE (entry.text.substring (topic.length()).startsWith (": "));
            // The closing full stop has no blank after it, so one sentence counts 0 and two count
            // 1.
            EXPECT_LE (countOf (entry.text, ". "), 1);
            EXPECT_GE (length, 150);
            EXPECT_LE (length, 294);
        }
        else
        {
            EXPECT_EQ (countOf (entry.text, ". "), 0) << "a fact is one sentence";
            EXPECT_GE (length, 46);
            EXPECT_LE (length, 172);
        }
    }
}

TEST (SpaceFactsCatalogue, NoTextOrTheoryTopicIsRepeated)
{
    std::set<juce::String> texts, lowerCaseTexts, topics;

    for (int i = 0; i < numSpaceFacts; ++i)
    {
        const auto& entry = getSpaceFact (i);
        SCOPED_TRACE ("index " + std::to_string (i) + ": " + entry.text.toStdString());
        EXPECT_TRUE (texts.insert (entry.text).second);
        // Catches texts that differ only in case, blanks or punctuation: "Dark matter." and
        // "dark-matter" both become "darkmatter". Lower case comes first, because retainCharacters
        // would otherwise drop the capitals.
        EXPECT_TRUE (lowerCaseTexts.insert (entry.text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789")).second);

        if (entry.isTheory)
        {
            EXPECT_TRUE (topics.insert (topicOf (entry)).second);
        }
    }
}

TEST (SpaceFactsCatalogue, EveryNamedTopicHasATheory)
{
    std::set<juce::String> theoryTopics;

    for (int i = 0; i < numSpaceFacts; ++i)
        if (getSpaceFact (i).isTheory)
            theoryTopics.insert (topicOf (getSpaceFact (i)));

    // Each name must equal the text before the colon exactly, capitals and hyphens included. The
    // list is shorter than the 52 theories, so a theory whose topic is not named here fails
    // nothing; renaming a listed one does.
    const char* const namedTopics[] {
        "Great Filter",
        "White holes",
        "Traversable wormholes",
        "Spacetime foam",
        "Ekpyrotic cosmology",
        "Directed panspermia",
        "Phantom energy and the Big Rip",
        "Fuzzball black holes",
        "Cyclic universe",
        "Conformal cyclic cosmology",
        "The black-hole firewall hypothesis",
        "Primordial black holes",
        "Emergent spacetime",
        "Simulation hypothesis",
        "Dark forest hypothesis",
        "Eternal inflation",
        "Compact extra dimensions",
        "Black dwarfs and iron stars",
        "Mirror matter",
        "Quintessence",
        "Strange-matter hypothesis",
        "String landscape",
        "Quark stars",
        "False-vacuum engineering",
        "Baby universes from black holes",
        "Brane-world cosmology",
        "Anthropic selection in a multiverse",
        "Zoo hypothesis",
        "Large extra dimensions",
        "Axion dark matter",
        "Self-interacting dark matter",
        "Sterile neutrinos",
        "Varying constants",
        "Fuzzy dark matter",
        "Vacuum metastability",
        "The holographic principle",
        "Big Bounce",
        "Gravastars",
        "One-electron universe",
        "Quantum immortality",
        "Inflationary gravitational waves",
        "Many-worlds quantum mechanics",
        "Black-hole complementarity",
        "Cosmological natural selection",
        "Modified gravity",
    };

    for (const auto* topic : namedTopics)
        EXPECT_EQ (theoryTopics.count (juce::String (topic)), 1u) << topic;
}

TEST (SpaceFactsCatalogue, OnlyOneEntryLeavesAsciiAndItDecodesAsLetters)
{
    std::vector<int> nonAsciiEntries;

    for (int i = 0; i < numSpaceFacts; ++i)
        if (! nonAsciiCharacters (getSpaceFact (i).text).empty())
            nonAsciiEntries.push_back (i);

    // Stops the test here on a miss, because front() on an empty vector is undefined.
    ASSERT_EQ (nonAsciiEntries.size(), 1u);
    const auto& text = getSpaceFact (nonAsciiEntries.front()).text;
    SCOPED_TRACE (text.toStdString());

    // Decoded as UTF-8, A-ring (U+00C5) and o-umlaut (U+00F6) are one character of two bytes each. Read
    // byte by byte instead, each would turn into U+00C3 plus a stray U+0080 ... U+00BF, which is no letter.
    EXPECT_LT (text.length(), (int) text.getNumBytesAsUTF8());
    // The two letters are built from their code points, so the expected text does not depend on
    // how the compiler reads this source.
    EXPECT_TRUE (text.contains ("Anders Jonas " + juce::String::charToString (0xc5) + "ngstr" + juce::String::charToString (0xf6) + "m"));

    // U+00C3 is itself a letter in this range, so in a wrongly decoded text it is the stray second
    // character that fails.
    for (const auto c : nonAsciiCharacters (text))
        EXPECT_TRUE (isLatin1Letter (c)) << "U+" << juce::String::toHexString ((int) c).toStdString();
}

TEST (FactOfTheDay, CalendarDatesMapToFixedIndices)
{
    // Every year is laid onto the 365 days of a common one. 28 February is 31 + 28 - 1 = 58, and
    // 29 February shares that index, so 1 March is 59 and 31 December 364 whether or not the year
    // is a leap year.
    expectDateCases ({
        { "1 January, common year", 0, 1, 2023, 0 },
        { "1 January, leap year", 0, 1, 2024, 0 },
        { "31 January", 0, 31, 2023, 30 },
        { "1 February", 1, 1, 2023, 31 },
        { "28 February, common year", 1, 28, 2023, 58 },
        { "28 February, leap year", 1, 28, 2024, 58 },
        { "29 February, leap year", 1, 29, 2024, 58 },
        { "29 February, leap century", 1, 29, 2000, 58 },
        { "1 March, common year", 2, 1, 2023, 59 },
        { "1 March, leap year", 2, 1, 2024, 59 },
        { "1 March, leap century", 2, 1, 2000, 59 },
        { "1 March, common century", 2, 1, 1900, 59 },
        { "1 July", 6, 1, 2024, 181 },
        { "31 December, common year", 11, 31, 2023, 364 },
        { "31 December, leap year", 11, 31, 2024, 364 },
        { "31 December, leap century", 11, 31, 2000, 364 },
    });
}

TEST (FactOfTheDay, OutOfRangeDatesAreClamped)
{
    // The month is limited first, then the day counted from its start: month 12 becomes December,
    // which begins at 334. Day 40 there would give 334 + 39 = 373 and is held at 364. With the
    // largest int as the day, adding 334 would overflow an int, so the limit has to take effect
    // before such a sum.
    expectDateCases ({
        { "failed local-time conversion reads month 0, day 0, 1900", 0, 0, 1900, 0 },
        { "negative day counts as the 1st", 3, -5, 2023, 90 },
        { "month below January counts as January", -1, 5, 2023, 4 },
        { "month past December counts as December", 12, 1, 2023, 334 },
        { "day past the month's end runs on into the next month", 0, 32, 2023, 31 },
        { "late day in December stops at the last entry", 11, 40, 2024, 364 },
        { "huge day does not overflow", 11, std::numeric_limits<int>::max(), 2023, 364 },
        { "huge negative month counts as January", std::numeric_limits<int>::min(), 1, 2023, 0 },
    });
}

TEST (FactOfTheDay, SeventhOfJanuaryIsATheoryBetweenTwoFacts)
{
    // Ties the two halves together: the 7th has index 6, the first that leaves 6 when divided by
    // 7, and its neighbours have 5 and 7.
    EXPECT_EQ (dayOfYearIndexForDate (0, 7, 2025), 6);
    EXPECT_FALSE (getSpaceFact (dayOfYearIndexForDate (0, 6, 2025)).isTheory);
    EXPECT_TRUE (getSpaceFact (dayOfYearIndexForDate (0, 7, 2025)).isTheory);
    EXPECT_FALSE (getSpaceFact (dayOfYearIndexForDate (0, 8, 2025)).isTheory);
}

TEST (FactOfTheDay, LeapYearsFollowTheGregorianRule)
{
    // 2000 divides by 400 and is a leap year; 1900 and 2100 divide by 100 but not by 400 and are
    // not.
    const std::pair<int, bool> cases[] { { 2000, true }, { 2024, true }, { 1900, false }, { 2100, false }, { 2023, false } };

    for (const auto& [year, leap] : cases)
        EXPECT_EQ (isLeapYear (year), leap) << year;
}

TEST (FactOfTheDay, WrapFactIndexBringsAnyIntegerIntoRange)
{
    // A plain remainder keeps the sign in C++: -366 % 365 is -1, which has to become 364, while
    // -365 leaves 0 and must stay 0 rather than become 365.
    const std::pair<int, int> cases[] {
        { -1, 364 },
        { 0, 0 },
        { 364, 364 },
        { 365, 0 },
        { 366, 1 },
        { -365, 0 },
        { -366, 364 },
        { 730, 0 }
    };

    for (const auto& [index, wrapped] : cases)
        EXPECT_EQ (wrapFactIndex (index), wrapped) << index;

    // Only the range is checked here. The smallest int has no positive counterpart, so negating it
    // on the way would overflow.
    for (const auto extreme : { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        const auto wrapped = wrapFactIndex (extreme);
        EXPECT_GE (wrapped, 0) << extreme;
        EXPECT_LT (wrapped, numSpaceFacts) << extreme;
    }
}

TEST (FactOfTheDay, GetSpaceFactWrapsOntoTheSameEntry)
{
    const std::pair<int, int> cases[] { { -1, 364 }, { 365, 0 }, { -366, 364 }, { 730, 0 }, { 400, 35 } };

    // Compares addresses, so both calls must return a reference to the same stored entry and not
    // an equal copy. For example, 400 - 365 = 35.
    for (const auto& [index, inRange] : cases)
        EXPECT_EQ (&getSpaceFact (index), &getSpaceFact (inRange)) << index;
}

TEST (FactOfTheDay, TodaysIndexMatchesTodaysLocalDate)
{
    // Retry if midnight passes between the readings, so both sides see the same date.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto before = juce::Time::getCurrentTime();
        const auto index = dayOfYearIndex();
        const auto after = juce::Time::getCurrentTime();

        // The same day on both sides means that the index between them was taken on that date too.
        if (before.getDayOfMonth() != after.getDayOfMonth())
            continue;

        EXPECT_EQ (index, dayOfYearIndexForDate (before.getMonth(), before.getDayOfMonth(), before.getYear()));
        EXPECT_GE (index, 0);
        EXPECT_LT (index, numSpaceFacts);
        return;
    }

    // Reached only if all three attempts saw the day change, since a steady reading returns above.
    FAIL() << "the date kept changing between clock readings";
}
