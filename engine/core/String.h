#pragma once

#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/NumberText.h"
#include "engine/core/Types.h"

namespace ketra::core
{
// Text of 8-bit (stringc) or 16-bit (stringw) characters.  The buffer always
// holds a terminator; `used` counts it, so an empty string has used 1.
// Assignments reallocate to exactly the size needed and never shrink.
template <typename T>
class string
{
public:
    using char_type = T;
    static constexpr u32 npos = 0xFFFFFFFFu;

    string() : m_data(new T[1]), m_allocated(1), m_used(1) { m_data[0] = 0; }

    string(const string& other) { initialize(other.m_data, other.size()); }

    string(string&& other) noexcept
        : m_data(other.m_data), m_allocated(other.m_allocated), m_used(other.m_used)
    {
        other.m_data = new T[1];
        other.m_data[0] = 0;
        other.m_allocated = 1;
        other.m_used = 1;
    }

    template <typename B>
    explicit string(const string<B>& other)
    {
        initialize(other.c_str(), other.size());
    }

    template <typename B, typename = std::enable_if_t<std::is_same_v<B, c8> || std::is_same_v<B, c16>>>
    string(const B* text)
    {
        initialize(text, npos);
    }

    template <typename B, typename = std::enable_if_t<std::is_same_v<B, c8> || std::is_same_v<B, c16>>>
    string(const B* text, u32 length)
    {
        initialize(text, length);
    }

    explicit string(s32 number)
    {
        c8 buffer[16];
        const u32 n = formatInt(number, buffer);
        initialize(buffer, n);
    }

    explicit string(u32 number)
    {
        c8 buffer[16];
        const u32 n = formatUnsigned(number, buffer);
        initialize(buffer, n);
    }

    explicit string(f64 number)
    {
        c8 buffer[kFloatTextBufferSize];
        const u32 n = formatDouble(number, buffer, sizeof buffer);
        initialize(buffer, n);
    }

    explicit string(f32 number) : string(static_cast<f64>(number)) {}

    ~string() { delete[] m_data; }

    // Replaces the text by `length` characters of a C string (npos: up to
    // the terminator).  Narrow from wide keeps the low byte; wide from
    // narrow sign-extends each byte.
    template <typename B>
    string& assign(const B* text, u32 length)
    {
        if (!text)
        {
            m_used = 1;
            m_data[0] = 0;
            return *this;
        }
        if (static_cast<const void*>(text) == static_cast<const void*>(m_data))
            return *this;
        if (length == npos)
            length = terminatedLength(text);
        if (length >= npos - 1)
            return *this; // no text is that long; keeps the size arithmetic exact
        const u32 needed = length + 1;
        T* old = nullptr;
        if (m_allocated < needed)
        {
            old = m_data;
            m_data = new T[needed];
            m_allocated = needed;
        }
        copyConverted(m_data, text, length);
        m_data[length] = 0;
        m_used = needed;
        delete[] old;
        return *this;
    }

    // Replaces the text by `length` bytes, each the character of the same
    // number (ISO 8859-1 read into wide text; no sign is extended).
    string& assignBytes(const u8* bytes, u32 length)
    {
        if (length >= npos - 1)
            return *this;
        const u32 needed = length + 1;
        if (m_allocated < needed)
        {
            T* fresh = new T[needed];
            delete[] m_data;
            m_data = fresh;
            m_allocated = needed;
        }
        // The bytes never lie in this string's own storage.
        T* __restrict to = m_data;
        const u8* __restrict from = bytes;
        for (u32 i = 0; i < length; ++i)
            to[i] = static_cast<T>(from[i]);
        to[length] = 0;
        m_used = needed;
        return *this;
    }

    // As assignBytes, for bytes that may be read in blocks of sixteen: up
    // to 16 bytes from bytes on are read even for a shorter text.  Wide
    // text takes them a block at a time; a short text then leaves room for
    // a whole block.
    string& assignBytesInBlocks(const u8* bytes, u32 length)
    {
#if defined(__SSE2__)
        if constexpr (sizeof(T) == 2)
        {
            if (length >= npos - 1)
                return *this;
            const u32 room = length < 16 ? 17 : length + 1;
            if (m_allocated < room)
            {
                T* fresh = new T[room];
                delete[] m_data;
                m_data = fresh;
                m_allocated = room;
            }
            const __m128i zero = _mm_setzero_si128();
            auto widen = [&](u32 at) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(m_data + at), _mm_unpacklo_epi8(chunk, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(m_data + at + 8), _mm_unpackhi_epi8(chunk, zero));
            };
            // The last block ends with the text (or lies past a short one).
            u32 at = 0;
            for (; at + 16 < length; at += 16)
                widen(at);
            widen(length < 16 ? 0 : length - 16);
            m_data[length] = 0;
            m_used = length + 1;
            return *this;
        }
#endif
        return assignBytes(bytes, length);
    }

    string& operator=(const string& other)
    {
        if (this == &other)
            return *this;
        if (m_allocated < other.m_used)
        {
            // Allocate before freeing, so a failed allocation leaves the
            // string intact.
            T* fresh = new T[other.m_used];
            delete[] m_data;
            m_data = fresh;
            m_allocated = other.m_used;
        }
        m_used = other.m_used;
        std::memcpy(m_data, other.m_data, sizeof(T) * other.m_used);
        return *this;
    }

    string& operator=(string&& other) noexcept
    {
        if (this != &other)
        {
            T* d = m_data;
            m_data = other.m_data;
            other.m_data = d;
            u32 a = m_allocated;
            m_allocated = other.m_allocated;
            other.m_allocated = a;
            m_used = other.m_used;
            other.m_used = 1;
            other.m_data[0] = 0;
        }
        return *this;
    }

    template <typename B>
    string& operator=(const string<B>& other)
    {
        return assign(other.c_str(), other.size());
    }

    template <typename B, typename = std::enable_if_t<std::is_same_v<B, c8> || std::is_same_v<B, c16>>>
    string& operator=(const B* text)
    {
        return assign(text, npos);
    }

    // Appending.
    template <typename B, typename = std::enable_if_t<std::is_same_v<B, c8> || std::is_same_v<B, c16>>>
    string& append(const B* text, u32 length = npos)
    {
        if (!text)
            return *this;
        if (length == npos)
        {
            length = 0;
            while (text[length])
                ++length;
        }
        if (length == 0)
            return *this;
        const u32 oldLength = m_used - 1;
        if (length >= npos - 1 - oldLength)
            return *this; // no text is that long; keeps the size arithmetic exact
        const u32 needed = oldLength + length + 1;
        if (m_allocated < needed)
        {
            // The text may live in our own buffer: copy it out first.
            T* fresh = new T[needed];
            std::memcpy(fresh, m_data, sizeof(T) * oldLength);
            copyConverted(fresh + oldLength, text, length);
            delete[] m_data;
            m_data = fresh;
            m_allocated = needed;
        }
        else
            copyConverted(m_data + oldLength, text, length);
        m_data[needed - 1] = 0;
        m_used = needed;
        return *this;
    }

    string& append(const string& other) { return append(other.m_data, other.m_used - 1); }

    string& append(T ch)
    {
        const T text[2] = {ch, 0};
        return append(text, 1);
    }

    string& appendInt(s32 number)
    {
        c8 buffer[16];
        const u32 n = formatInt(number, buffer);
        return append(buffer, n);
    }

    string& operator+=(const string& other) { return append(other); }
    string& operator+=(T ch) { return append(ch); }
    template <typename B, typename = std::enable_if_t<std::is_same_v<B, c8> || std::is_same_v<B, c16>>>
    string& operator+=(const B* text)
    {
        return append(text);
    }
    string& operator+=(s32 number) { return appendInt(number); }
    string& operator+=(u32 number) { return append(string(number)); }
    string& operator+=(f32 number) { return append(string(number)); }
    string& operator+=(f64 number) { return append(string(number)); }

    string operator+(const string& other) const
    {
        string result(*this);
        result.append(other);
        return result;
    }

    template <typename B, typename = std::enable_if_t<std::is_same_v<B, c8> || std::is_same_v<B, c16>>>
    string operator+(const B* text) const
    {
        string result(*this);
        result.append(text);
        return result;
    }

    // Access.
    const T* c_str() const { return m_data; }
    u32 size() const { return m_used - 1; }
    u32 length() const { return m_used - 1; }
    bool isEmpty() const { return m_used < 2; }
    bool empty() const { return m_used < 2; }
    u32 getAllocated() const { return m_allocated; }
    u32 getUsed() const { return m_used; }
    T& operator[](u32 index) { return m_data[index]; }
    const T& operator[](u32 index) const { return m_data[index]; }
    T lastChar() const { return m_used > 1 ? m_data[m_used - 2] : T(0); }

    // Comparison.
    bool operator==(const string& other) const
    {
        return m_used == other.m_used && std::memcmp(m_data, other.m_data, sizeof(T) * m_used) == 0;
    }
    bool operator!=(const string& other) const { return !(*this == other); }

    bool operator==(const T* text) const
    {
        if (!text)
            return false;
        u32 i = 0;
        for (; m_data[i] && text[i]; ++i)
            if (m_data[i] != text[i])
                return false;
        return !m_data[i] && !text[i];
    }
    bool operator!=(const T* text) const { return !(*this == text); }

    // Orders texts by their first differing character (8-bit characters as
    // signed values, 16-bit as unsigned); a prefix is less.
    bool operator<(const string& other) const
    {
        const u32 n = (m_used < other.m_used ? m_used : other.m_used) - 1;
        for (u32 i = 0; i < n; ++i)
        {
            const auto a = ordered(m_data[i]);
            const auto b = ordered(other.m_data[i]);
            if (a != b)
                return a < b;
        }
        return m_used < other.m_used;
    }

    bool equalsIgnoreCase(const string& other) const
    {
        if (m_used != other.m_used)
            return false;
        for (u32 i = 0; i < m_used; ++i)
            if (lowerAscii(m_data[i]) != lowerAscii(other.m_data[i]))
                return false;
        return true;
    }

    bool equalsn(const string& other, u32 n) const
    {
        u32 i = 0;
        for (; i < n && m_data[i] && other.m_data[i]; ++i)
            if (m_data[i] != other.m_data[i])
                return false;
        return i == n || m_data[i] == other.m_data[i];
    }

    bool startsWith(const string& prefix) const
    {
        return prefix.size() <= size() && std::memcmp(m_data, prefix.m_data, sizeof(T) * prefix.size()) == 0;
    }

    bool endsWith(const string& suffix) const
    {
        return suffix.size() <= size() &&
               std::memcmp(m_data + size() - suffix.size(), suffix.m_data, sizeof(T) * suffix.size()) == 0;
    }

    // Searching: indices, or -1 when nothing is found.
    s32 find(T ch, u32 start = 0) const
    {
        for (u32 i = start; i + 1 < m_used; ++i)
            if (m_data[i] == ch)
                return static_cast<s32>(i);
        return -1;
    }
    s32 findFirst(T ch) const { return find(ch, 0); }
    s32 findNext(T ch, u32 start) const { return find(ch, start); }
    s32 findLast(T ch) const
    {
        for (s32 i = static_cast<s32>(m_used) - 2; i >= 0; --i)
            if (m_data[i] == ch)
                return i;
        return -1;
    }
    s32 findFirstOf(const T* chars, u32 count) const
    {
        if (!chars)
            return -1;
        for (u32 i = 0; i + 1 < m_used; ++i)
            for (u32 j = 0; j < count; ++j)
                if (m_data[i] == chars[j])
                    return static_cast<s32>(i);
        return -1;
    }
    s32 findLastOf(const T* chars, u32 count) const
    {
        if (!chars)
            return -1;
        for (s32 i = static_cast<s32>(m_used) - 2; i >= 0; --i)
            for (u32 j = 0; j < count; ++j)
                if (m_data[i] == chars[j])
                    return i;
        return -1;
    }
    s32 find(const string& text, u32 start = 0) const
    {
        const u32 n = text.size();
        if (n == 0)
            return start <= size() ? static_cast<s32>(start) : -1;
        for (u32 i = start; i + n <= size(); ++i)
            if (std::memcmp(m_data + i, text.m_data, sizeof(T) * n) == 0)
                return static_cast<s32>(i);
        return -1;
    }

    // `count` characters from `index`, cut at the end; empty when count <= 0
    // or the index lies at or past the end.
    string subString(u32 index, s32 count) const
    {
        string result;
        if (count <= 0 || index >= size())
            return result;
        u32 n = static_cast<u32>(count);
        if (n > size() - index)
            n = size() - index;
        result.assign(m_data + index, n);
        return result;
    }

    // Editing in place.
    void reallocate(u32 capacity)
    {
        if (capacity == 0)
            capacity = 1;
        T* fresh = new T[capacity];
        const u32 keep = m_used < capacity ? m_used : capacity;
        std::memcpy(fresh, m_data, sizeof(T) * keep);
        if (capacity < m_used)
            m_used = capacity;
        delete[] m_data;
        m_data = fresh;
        m_allocated = capacity;
        m_data[m_used - 1] = 0;
    }

    // Removes the character at index; later characters move down by one.
    string& erase(u32 index)
    {
        if (index >= size())
            return *this;
        for (u32 i = index; i + 1 < m_used; ++i)
            m_data[i] = m_data[i + 1];
        --m_used;
        return *this;
    }

    // Removes every occurrence of a character.
    string& remove(T ch)
    {
        u32 out = 0;
        for (u32 i = 0; i + 1 < m_used; ++i)
            if (m_data[i] != ch)
                m_data[out++] = m_data[i];
        m_data[out] = 0;
        m_used = out + 1;
        return *this;
    }

    // Removes leading and trailing space, tab, line feed and carriage return.
    string& trim()
    {
        u32 begin = 0;
        u32 end = size();
        while (begin < end && isTrimmed(m_data[begin]))
            ++begin;
        while (end > begin && isTrimmed(m_data[end - 1]))
            --end;
        if (begin > 0)
            std::memmove(m_data, m_data + begin, sizeof(T) * (end - begin));
        m_data[end - begin] = 0;
        m_used = end - begin + 1;
        return *this;
    }

    string& replace(T from, T to)
    {
        for (u32 i = 0; i + 1 < m_used; ++i)
            if (m_data[i] == from)
                m_data[i] = to;
        return *this;
    }

    string& make_lower()
    {
        for (u32 i = 0; i + 1 < m_used; ++i)
            m_data[i] = lowerAscii(m_data[i]);
        return *this;
    }

    string& make_upper()
    {
        for (u32 i = 0; i + 1 < m_used; ++i)
            if (m_data[i] >= T('a') && m_data[i] <= T('z'))
                m_data[i] = static_cast<T>(m_data[i] - T('a') + T('A'));
        return *this;
    }

    // Cuts the text to `length` characters when it is longer.
    string& truncate(u32 length)
    {
        if (length < size())
        {
            m_data[length] = 0;
            m_used = length + 1;
        }
        return *this;
    }

    s32 toInt() const
    {
        if constexpr (std::is_same_v<T, c8>)
            return parseInt(m_data);
        else
            return parseIntW(m_data);
    }

    f32 toFloat() const
    {
        if constexpr (std::is_same_v<T, c8>)
            return parseFloat(m_data);
        else
            return parseFloatW(m_data);
    }

private:
    // The length of a terminated text of either width.
    template <typename B>
    static u32 terminatedLength(const B* text)
    {
        if constexpr (std::is_same_v<B, c8>)
            return static_cast<u32>(std::strlen(text));
        else
        {
            u32 length = 0;
            while (text[length])
                ++length;
            return length;
        }
    }

    // Constructs the string assign() would leave in a new empty string, in
    // one allocation of the same size instead of the empty buffer and then
    // the text's.
    template <typename B>
    void initialize(const B* text, u32 length)
    {
        if (text && length == npos)
            length = terminatedLength(text);
        if (!text || length >= npos - 1)
            length = 0;
        const u32 needed = length + 1;
        m_data = new T[needed];
        m_allocated = needed;
        copyConverted(m_data, text, length);
        m_data[length] = 0;
        m_used = needed;
    }

    template <typename B>
    static T convertChar(B c)
    {
        if constexpr (std::is_same_v<T, B>)
            return c;
        else if constexpr (std::is_same_v<T, c8>)
            return static_cast<c8>(static_cast<u16>(c) & 0xFF); // keep the low byte
        else
            return static_cast<c16>(static_cast<s16>(static_cast<s8>(c))); // sign-extend
    }

    // Copies `length` characters, converted to our width.  Same width is a
    // block copy; memmove because the text may lie in our own buffer.
    template <typename B>
    static void copyConverted(T* to, const B* text, u32 length)
    {
        if constexpr (std::is_same_v<T, B>)
        {
            if (length)
                std::memmove(to, text, sizeof(T) * length);
        }
        else
        {
            for (u32 i = 0; i < length; ++i)
                to[i] = convertChar(text[i]);
        }
    }

    static auto ordered(T c)
    {
        if constexpr (std::is_same_v<T, c8>)
            return static_cast<s32>(static_cast<s8>(c));
        else
            return static_cast<u32>(c);
    }

    static T lowerAscii(T c) { return (c >= T('A') && c <= T('Z')) ? static_cast<T>(c - T('A') + T('a')) : c; }

    static bool isTrimmed(T c) { return c == T(' ') || c == T('\t') || c == T('\n') || c == T('\r'); }

    T* m_data;
    u32 m_allocated;
    u32 m_used;
};

using stringc = string<c8>;
using stringw = string<c16>;

template <typename T, typename = std::enable_if_t<std::is_same_v<T, c8> || std::is_same_v<T, c16>>>
inline string<T> operator+(const T* text, const string<T>& s)
{
    string<T> result(text);
    result.append(s);
    return result;
}

// A C text of the other width, converted as assign() does, followed by a
// string ("+ " + count for wide tooltips).
template <typename B, typename T,
          typename = std::enable_if_t<(std::is_same_v<B, c8> || std::is_same_v<B, c16>) && !std::is_same_v<B, T>>>
inline string<T> operator+(const B* text, const string<T>& s)
{
    string<T> result(text);
    result.append(s);
    return result;
}

// The shared empty texts that lookups which find nothing return.
const stringc& emptyStringC();
const stringw& emptyStringW();
} // namespace ketra::core
