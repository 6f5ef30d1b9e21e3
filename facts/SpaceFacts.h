#pragma once

#include <juce_core/juce_core.h>

#include <array>

// One entry of the built-in catalogue shown in the About window.
struct SpaceFact
{
    juce::String text;
    bool isTheory = false;
};

// One entry per day of a common year; 29 February shares 28 February's entry.
inline constexpr int numSpaceFacts = 365;

// Days before each month in a common year, January first.
inline constexpr std::array<int, 12> cumulativeDaysBeforeMonth { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };

// Wraps any index into 0 ... numSpaceFacts - 1, so stepping past either end comes round again.
int wrapFactIndex (int index) noexcept;

// The catalogue entry at wrapFactIndex (index); the only way other code reaches an entry.
const SpaceFact& getSpaceFact (int index) noexcept;

bool isLeapYear (int year) noexcept;

// Entry index of a calendar date: month 0 (January) ... 11, day of the month from 1, and the year.
// Out-of-range months and days are clamped; 29 February of a leap year gives 28 February's index.
int dayOfYearIndexForDate (int month, int dayOfMonth, int year) noexcept;

// Entry index of today's date in the local time zone.
int dayOfYearIndex();
