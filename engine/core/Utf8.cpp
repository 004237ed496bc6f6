/*
 * Converts between UTF-8 bytes and UTF-16 units in both directions. Each function walks its input
 * once, forms one code point at a time, collects the output in a standard string and assigns the
 * result at the end. Malformed input does not fail the call: U+FFFD takes its place and the walk
 * goes on, except after a sequence cut off by the end of the text. A null text gives an empty
 * string.
 */
#include "engine/core/Utf8.h"

#include <string>

namespace ketra::core
{
stringw utf8ToWide(const c8* text, u32 length)
{
    stringw result;
    if (!text)
        return result;
    if (length == stringc::npos)
        length = static_cast<u32>(std::strlen(text));
    const auto* s = reinterpret_cast<const u8*>(text);
    u32 i = 0;
    // Collected first and assigned once: appending to the string one
    // character at a time would copy the whole text on every character.
    std::u16string units;
    // Enough for the whole result: sequences of one to three bytes give one unit, and four bytes
    // give two.
    units.reserve(length);
    auto put = [&units](u32 cp) {
        if (cp >= 0x10000)
        {
            // Splits a code point above the 16-bit range into a surrogate pair: 0x1F600 leaves
            // 0xF600, whose upper ten bits give 0xD83D and lower ten bits 0xDE00.
            cp -= 0x10000;
            units.push_back(static_cast<c16>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<c16>(0xDC00 + (cp & 0x3FF)));
        }
        else
            units.push_back(static_cast<c16>(cp));
    };
    while (i < length)
    {
        const u8 c = s[i];
        u32 cp;
        u32 extra;
        if (c < 0x80)
        {
            cp = c;
            extra = 0;
        }
        else if ((c & 0xE0) == 0xC0)
        {
            cp = c & 0x1F;
            extra = 1;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            cp = c & 0x0F;
            extra = 2;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            cp = c & 0x07;
            extra = 3;
        }
        else
        {
            // A continuation byte without a lead, or a byte from 0xF8 up, cannot begin a sequence.
            put(0xFFFD);
            ++i;
            continue;
        }
        // The index of the sequence's last byte must lie inside the text, or the loop below would
        // read past the end. One U+FFFD stands for the whole cut-off tail.
        if (i + extra >= length)
        {
            put(0xFFFD);
            break;
        }
        bool ok = true;
        for (u32 k = 1; k <= extra; ++k)
        {
            if ((s[i + k] & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok || cp > 0x10FFFF)
        {
            put(0xFFFD);
            // Skips only the lead byte, so the bytes after it are tried as starts of their own:
            // 0xC3 0x41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        put(cp);
        i += extra + 1;
    }
    result.assign(units.data(), static_cast<u32>(units.size()));
    return result;
}

stringc wideToUtf8(const c16* text, u32 length)
{
    stringc result;
    if (!text)
        return result;
    if (length == stringw::npos)
    {
        length = 0;
        while (text[length])
            ++length;
    }
    std::string bytes;
    // Only a first estimate, since one unit can need up to three bytes; the string grows when
    // necessary.
    bytes.reserve(length);
    c8 out[4];
    for (u32 i = 0; i < length; ++i)
    {
        u32 cp = text[i];
        // The length test comes before the look at the next unit, so a high surrogate at the very
        // end is not paired but becomes U+FFFD below.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp < 0xE000)
            cp = 0xFFFD;
        u32 n;
        if (cp < 0x80)
        {
            out[0] = static_cast<c8>(cp);
            n = 1;
        }
        else if (cp < 0x800)
        {
            out[0] = static_cast<c8>(0xC0 | (cp >> 6));
            out[1] = static_cast<c8>(0x80 | (cp & 0x3F));
            n = 2;
        }
        else if (cp < 0x10000)
        {
            // Four, six and six bits: 0x20AC becomes 0xE2 0x82 0xAC.
            out[0] = static_cast<c8>(0xE0 | (cp >> 12));
            out[1] = static_cast<c8>(0x80 | ((cp >> 6) & 0x3F));
            out[2] = static_cast<c8>(0x80 | (cp & 0x3F));
            n = 3;
        }
        else
        {
            out[0] = static_cast<c8>(0xF0 | (cp >> 18));
            out[1] = static_cast<c8>(0x80 | ((cp >> 12) & 0x3F));
            out[2] = static_cast<c8>(0x80 | ((cp >> 6) & 0x3F));
            out[3] = static_cast<c8>(0x80 | (cp & 0x3F));
            n = 4;
        }
        bytes.append(out, n);
    }
    result.assign(bytes.data(), static_cast<u32>(bytes.size()));
    return result;
}

stringc wideToUtf8(const stringw& text) { return wideToUtf8(text.c_str(), text.size()); }
} // namespace ketra::core
