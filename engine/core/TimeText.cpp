/*
 * Cuts a number into parts and appends them to a wide string. The time functions divide
 * milliseconds down to whole units, dropping the remainder, and share one padding helper; the
 * number function groups the digits of the magnitude.
 */
#include "engine/core/TimeText.h"

namespace ketra::core
{
namespace
{
void appendTwoDigits(stringw& text, u32 value)
{
    if (value < 10)
        text += u'0';
    text += stringw(value);
}
} // namespace

stringw formatMinutesSeconds(u32 milliseconds)
{
    stringw text;
    appendTwoDigits(text, milliseconds / 60000u % 60u);
    text += u':';
    appendTwoDigits(text, milliseconds / 1000u % 60u);
    return text;
}

stringw formatTime(u32 milliseconds)
{
    stringw text;
    appendTwoDigits(text, milliseconds / 3600000u);
    text += u':';
    appendTwoDigits(text, milliseconds / 60000u % 60u);
    text += u':';
    appendTwoDigits(text, milliseconds / 1000u % 60u);
    return text;
}

stringw formatNumberWithSeparators(s32 value, c16 separator)
{
    if ((value >= -999 && value <= 999) || separator == 0)
        return stringw(value);
    // The magnitude in unsigned arithmetic, so the most negative value works.
    const u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
    const stringw digits(magnitude);
    stringw text;
    if (value < 0)
        text += u'-';
    const u32 length = digits.size();
    for (u32 i = 0; i < length; ++i)
    {
        // A separator goes in where the digits still to come are a multiple of three: 1234567 has
        // seven, so before index 1 (six left) and index 4 (three left).
        if (i > 0 && (length - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}
} // namespace ketra::core
