/*
 * Wraps catalogue indices into range and tests years by the Gregorian leap rule.
 */
#include "facts/SpaceFacts.h"

int dayOfYearIndex() { return 0; }

int wrapFactIndex (int index)
{
    // The remainder keeps the index's sign: -1 gives -1, which becomes 364.
    const auto r = index % numSpaceFacts;
    return r < 0 ? r + numSpaceFacts : r;
}

const SpaceFact& getSpaceFact (int)
{
    static const SpaceFact placeholder;
    return placeholder;
}

bool isLeapYear (int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
