#pragma once

#include <juce_core/juce_core.h>

struct SpaceFact
{
    juce::String text;
    bool isTheory = false;
};

inline constexpr int numSpaceFacts = 365;

int dayOfYearIndex();
int wrapFactIndex (int index);
const SpaceFact& getSpaceFact (int index);
bool isLeapYear (int year);
