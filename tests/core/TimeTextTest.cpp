/*
 * Compares the time and number formatters with tables of expected texts, and checks that appendInt
 * keeps a string's existing content.
 */
#include <gtest/gtest.h>

#include "engine/core/TimeText.h"

using namespace ketra;
using namespace ketra::core;

TEST(TimeText, MinutesSecondsAndTime)
{
    struct Case
    {
        u32 ms;
        const c16* minutesSeconds;
        const c16* time;
    };
    // 3725000 ms is 1 h 2 min 5 s; the short form drops the hour. Part seconds are cut off, and
    // hours may outgrow two digits: 0xFFFFFFFF ms is 4294967 whole seconds, or 1193:02:47.
    const Case cases[] = {
        {0, u"00:00", u"00:00:00"},
        {425000, u"07:05", u"00:07:05"},
        {3725000, u"02:05", u"01:02:05"},
        {3723000, u"02:03", u"01:02:03"},
        {3605000, u"00:05", u"01:00:05"},
        {999, u"00:00", u"00:00:00"},
        {442800000, u"00:00", u"123:00:00"},
        {0xFFFFFFFFu, u"02:47", u"1193:02:47"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(formatMinutesSeconds(c.ms), c.minutesSeconds) << c.ms;
        EXPECT_EQ(formatTime(c.ms), c.time) << c.ms;
    }
}

TEST(TimeText, NumbersWithSeparators)
{
    struct Case
    {
        s32 value;
        c16 separator;
        const c16* text;
    };
    // A separator of 0 means no grouping. The last value's magnitude, 2147483648, does not fit an
    // s32, so plainly negating it would overflow.
    const Case cases[] = {
        {0, u',', u"0"},
        {999, u',', u"999"},
        {-999, u',', u"-999"},
        {1000, u',', u"1,000"},
        {-1000, u'.', u"-1.000"},
        {1234567, u',', u"1,234,567"},
        {123456, u' ', u"123 456"},
        {1234567, 0, u"1234567"},
        {2147483647, u',', u"2,147,483,647"},
        {-2147483647 - 1, u',', u"-2,147,483,648"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumberWithSeparators(c.value, c.separator), c.text) << c.value;

    stringw text(u"x=");
    text.appendInt(-12);
    EXPECT_EQ(text, u"x=-12");
}
