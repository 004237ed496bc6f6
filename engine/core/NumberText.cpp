/*
 * Reads integers, hexadecimal numbers and floats from 8-bit or 16-bit text, and writes integers
 * and doubles as 8-bit text. One template per number kind serves both character widths. The float
 * reader is built from the digit reader and, for the exponent, the integer reader, each handing on
 * the position where it stopped. The parsers take no length, so the text must end in a character
 * that is not a digit, such as the terminating zero.
 */
#include "engine/core/NumberText.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ketra::core
{
namespace
{
template <typename T>
s32 parseIntT(const T* text, const T** end)
{
    if (!text)
    {
        if (end)
            *end = nullptr;
        return 0;
    }
    bool negative = false;
    if (*text == T('-'))
    {
        negative = true;
        ++text;
    }
    else if (*text == T('+'))
        ++text;

    s64 value = 0;
    while (*text >= T('0') && *text <= T('9'))
    {
        value = value * 10 + (*text - T('0'));
        ++text;
        // The 64-bit value has room for one digit past the limit. In "99999999999" the tenth digit
        // triggers the clamp and the end position is left on the eleventh. As the value never
        // leaves the loop above 2147483647, the negation below cannot overflow.
        if (value > 2147483647LL)
        {
            value = 2147483647LL;
            break;
        }
    }
    if (end)
        *end = text;
    return negative ? -static_cast<s32>(value) : static_cast<s32>(value);
}

template <typename T>
u32 parseHexT(const T* text, const T** end)
{
    if (!text)
    {
        if (end)
            *end = nullptr;
        return 0;
    }
    u32 value = 0;
    for (;;)
    {
        u32 digit;
        const T c = *text;
        if (c >= T('0') && c <= T('9'))
            digit = static_cast<u32>(c - T('0'));
        else if (c >= T('a') && c <= T('f'))
            digit = static_cast<u32>(c - T('a')) + 10;
        else if (c >= T('A') && c <= T('F'))
            digit = static_cast<u32>(c - T('A')) + 10;
        else
            break;
        // Tested before multiplying: 0x0FFFFFFF * 16 + 15 is exactly 0xFFFFFFFF, the largest value
        // that fits. In "123456789" the first eight digits give 0x12345678, so the 9 saturates the
        // result and stays unread.
        if (value > 0x0FFFFFFFu)
        {
            value = 0xFFFFFFFFu;
            break;
        }
        value = value * 16 + digit;
        ++text;
    }
    if (end)
        *end = text;
    return value;
}

// Reads decimal digits: exact in 32 bits while that is safe, then in single
// precision until the value passes the largest float.
template <typename T>
f32 readDigits(const T* text, const T** end)
{
    // This comes to 429496719. The largest value the loop still extends, 429496718, becomes at
    // most 4294967189 with one more digit, which fits 32 bits.
    constexpr u32 kMaxSafe = 4294967295u / 10u - 10u;
    u32 whole = 0;
    while (*text >= T('0') && *text <= T('9') && whole < kMaxSafe)
    {
        whole = whole * 10u + static_cast<u32>(*text - T('0'));
        ++text;
    }
    f32 value = static_cast<f32>(whole);
    while (*text >= T('0') && *text <= T('9'))
    {
        value = value * 10.0f + static_cast<f32>(*text - T('0'));
        ++text;
        if (value > FLT_MAX)
            break;
    }
    *end = text;
    return value;
}

const f32 kFractionScale[17] = {0.f,   0.1f,   0.01f,   0.001f,   0.0001f,  1e-5f,
                                1e-6f, 1e-7f,  1e-8f,   1e-9f,    1e-10f,   1e-11f,
                                1e-12f, 1e-13f, 1e-14f, 1e-15f, 1e-16f};

template <typename T>
f32 parseFloatT(const T* text, const T** end)
{
    if (!text)
    {
        if (end)
            *end = nullptr;
        return 0.f;
    }
    bool negative = false;
    if (*text == T('-'))
    {
        negative = true;
        ++text;
    }
    f32 value = readDigits(text, &text);
    if (*text == T('.'))
    {
        const T* fractionStart = ++text;
        f32 fraction = readDigits(text, &text);
        // Counting characters keeps the leading zeros of a fraction: "1.05" reads 5 over two
        // digits, so 5 * 0.01 is added to 1. With no digits after the point the scale is 0 and
        // nothing is added.
        const std::ptrdiff_t digits = text - fractionStart;
        if (digits <= 16)
            fraction *= kFractionScale[digits];
        else
            fraction *= std::pow(10.0f, -static_cast<f32>(digits));
        value += fraction;
    }
    if (*text == T('e') || *text == T('E'))
    {
        ++text;
        // An 'e' without digits reads as exponent 0, which multiplies by 1; the letter is still
        // consumed.
        const s32 exponent = parseIntT(text, &text);
        value *= std::pow(10.0f, static_cast<f32>(exponent));
    }
    // Applied last so that "-0.5" keeps its sign, which an integer part of 0 could not carry.
    if (negative)
        value = -value;
    if (end)
        *end = text;
    return value;
}
} // namespace

s32 parseInt(const c8* text, const c8** end) { return parseIntT(text, end); }
s32 parseIntW(const c16* text, const c16** end) { return parseIntT(text, end); }
u32 parseHex(const c8* text, const c8** end) { return parseHexT(text, end); }
u32 parseHexW(const c16* text, const c16** end) { return parseHexT(text, end); }
f32 parseFloat(const c8* text, const c8** end) { return parseFloatT(text, end); }
f32 parseFloatW(const c16* text, const c16** end) { return parseFloatT(text, end); }

u32 formatUnsigned(u32 value, c8* buffer)
{
    c8 digits[16];
    u32 n = 0;
    // Digits come out lowest first: 305 is collected as 5, 0, 3 and turned round below. The do
    // loop runs once even for 0, giving "0".
    do
    {
        digits[n++] = static_cast<c8>('0' + value % 10u);
        value /= 10u;
    } while (value);
    for (u32 i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
    return n;
}

u32 formatInt(s32 value, c8* buffer)
{
    if (value < 0)
    {
        buffer[0] = '-';
        // Negate in unsigned arithmetic so the most negative value works.
        return 1 + formatUnsigned(0u - static_cast<u32>(value), buffer + 1);
    }
    return formatUnsigned(static_cast<u32>(value), buffer);
}

u32 formatDouble(f64 value, c8* buffer, u32 bufferSize)
{
    int written = std::snprintf(buffer, bufferSize, "%0f", value);
    if (written < 0)
    {
        buffer[0] = 0;
        return 0;
    }
    if (static_cast<u32>(written) >= bufferSize)
    {
        // Fixed notation does not fit (doubles from about 1e248 on): cutting
        // it would change the number, so it is written in exponent form.
        written = std::snprintf(buffer, bufferSize, "%.17g", value);
        if (written < 0 || static_cast<u32>(written) >= bufferSize)
        {
            buffer[0] = 0;
            return 0;
        }
        // Returned without stripping, since removing the last zero of "1e+250" would change the
        // exponent.
        return static_cast<u32>(written);
    }
    u32 length = static_cast<u32>(written);
    // Strip trailing zeros, then the point if reached.
    while (length > 0)
    {
        // "100.000000" loses its six decimals and the point, and the loop ends there, so the zeros
        // of 100 stay.
        const c8 c = buffer[length - 1];
        if (c == '0')
        {
            buffer[--length] = 0;
            continue;
        }
        if (c == '.')
            buffer[--length] = 0;
        break;
    }
    return length;
}
} // namespace ketra::core
