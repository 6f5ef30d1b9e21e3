#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace orbivex
{
/** One entry of the built-in catalogue shown in the About window. */
struct SpaceFact
{
    juce::String text;
    bool isTheory = false;
};

/** One entry per day of a common year; 29 February shares 28 February's entry. */
constexpr int numSpaceFacts = 365;

/** Days before each month in a common year, January first. */
constexpr std::array<int, 12> cumulativeDaysBeforeMonth { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };

/** Wraps any int into 0 ... numSpaceFacts - 1, so stepping past either end comes round again. */
int wrapFactIndex (int index) noexcept;

/** The catalogue entry at wrapFactIndex (index). */
const SpaceFact& getSpaceFact (int index) noexcept;

/** Gregorian rule. */
bool isLeapYear (int year) noexcept;

/** Entry index for a calendar date: month 0 (January) ... 11, day of month from 1, and the year.
    Out-of-range months and days are clamped; 29 February of a leap year gives 28 February's index. */
int dayOfYearIndexForDate (int month, int dayOfMonth, int year) noexcept;

/** Entry index for today's date in the local time zone. */
int dayOfYearIndex();
}
