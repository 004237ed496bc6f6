#include "engine/io/XmlTextReader.h"

#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Logger.h"
#include "engine/io/ReadFile.h"

namespace ketra::io
{
namespace
{
// Shared by every reader of the program run, extended by addEntity.  Filled
// when first reached, once even when readers on several threads reach it
// together.
core::array<core::stringw>& entityTable()
{
    static core::array<core::stringw> table = [] {
        core::array<core::stringw> defaults;
        defaults.push_back(core::stringw(u"&amp;"));
        defaults.push_back(core::stringw(u"<lt;"));
        defaults.push_back(core::stringw(u">gt;"));
        defaults.push_back(core::stringw(u"\"quot;"));
        defaults.push_back(core::stringw(u"'apos;"));
        defaults.push_back(core::stringw(u"\r#xD;"));
        defaults.push_back(core::stringw(u"\n#xA;"));
        return defaults;
    }();
    return table;
}

inline bool isWhitespace(c16 c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The first character from p on (before end) that is a or b; end when
// there is none.  Long runs of text and values are compared eight
// characters at a time.
inline const c16* findEither(const c16* p, const c16* end, c16 a, c16 b)
{
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    while (end - p >= 8)
    {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, wantA), _mm_cmpeq_epi16(chunk, wantB)));
        if (hits != 0)
            return p + (__builtin_ctz(static_cast<unsigned>(hits)) >> 1);
        p += 8;
    }
#endif
    while (p < end && *p != a && *p != b)
        ++p;
    return p;
}

// The first `size` bytes of the buffer become one 16-bit unit each.  The
// last bytes are widened first: unit i lies at bytes 2i and 2i+1, never
// below byte i, so no byte is overwritten before it is read.
void widenInPlace(c16* buffer, size_t size)
{
    const u8* bytes = reinterpret_cast<const u8*>(buffer);
    size_t i = size;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i >= 16)
    {
        i -= 16;
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    while (i > 0)
    {
        --i;
        buffer[i] = bytes[i];
    }
}

inline const c16* findChar(const c16* p, const c16* end, c16 c) { return findEither(p, end, c, c); }

inline u32 readBigEndian32(const u8* p)
{
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}

inline u32 readLittleEndian32(const u8* p)
{
    return (static_cast<u32>(p[3]) << 24) | (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[1]) << 8) | p[0];
}

s64 parseInt64(const c16* text)
{
    bool negative = false;
    if (*text == u'-' || *text == u'+')
    {
        negative = *text == u'-';
        ++text;
    }
    u64 value = 0;
    while (*text >= u'0' && *text <= u'9')
    {
        value = value * 10 + static_cast<u64>(*text - u'0');
        ++text;
    }
    return negative ? static_cast<s64>(0 - value) : static_cast<s64>(value);
}
} // namespace

IXmlReader* createXmlReader(IReadFile* file)
{
    if (!file)
        return nullptr;
    return new CXmlTextReader(file);
}

CXmlTextReader::CXmlTextReader(IReadFile* file)
{
    if (file)
    {
        m_fileName = file->getFileName();
        loadText(file);
    }
}

CXmlTextReader::~CXmlTextReader() { delete[] m_textBuffer; }

void CXmlTextReader::loadText(IReadFile* file)
{
    const s32 fileSize = file->getSize();
    if (fileSize <= 0)
        return;
    // Room for the bytes, four zero bytes after them, as 16-bit units so that
    // UTF-16 little-endian text can be used where it lies; and for one unit
    // per byte, so that text without a byte-order mark (the usual case) is
    // widened where it lies too.
    const size_t units = (static_cast<size_t>(fileSize) + 4) / 2 + 1;
    const size_t wideUnits = static_cast<size_t>(fileSize) + 1;
    c16* storage = new (std::nothrow) c16[units > wideUnits ? units : wideUnits];
    if (!storage)
    {
        logLine(core::stringw("Not enough memory to read XML file ") + m_fileName, LOG_ERROR);
        return;
    }
    u8* bytes = reinterpret_cast<u8*>(storage);
    const s32 got = file->read(bytes, static_cast<u32>(fileSize));
    if (got <= 0)
    {
        delete[] storage;
        return;
    }
    // A short read leaves the rest of the buffer unset: only what arrived counts.
    const size_t size = static_cast<size_t>(got);
    std::memset(bytes + size, 0, units * 2 - size);

    if (size >= 4 && ((bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) ||
                      (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0)))
    {
        // UTF-32: each unit after the mark keeps its low 16 bits.
        const bool bigEndian = bytes[0] == 0;
        const size_t count = (size - 4) / 4;
        m_textBuffer = new c16[count + 1];
        bool swapping = true;
        for (size_t i = 0; i < count; ++i)
        {
            const u8* unit = bytes + 4 + i * 4;
            u32 value = readLittleEndian32(unit);
            if (bigEndian && swapping)
            {
                value = readBigEndian32(unit);
                if (value == 0)
                    swapping = false; // units past the first zero stay as they lie
            }
            m_textBuffer[i] = static_cast<c16>(value & 0xFFFF);
        }
        m_textBuffer[count] = 0;
        delete[] storage;
        m_textBegin = m_textBuffer;
        m_textEnd = m_textBuffer + count;
    }
    else if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE)))
    {
        // UTF-16, used in place after the mark (swapped first when big-endian).
        const size_t count = (size - 2) / 2;
        if (bytes[0] == 0xFE)
        {
            for (size_t i = 0; i < count; ++i)
            {
                u8* unit = bytes + 2 + i * 2;
                if (unit[0] == 0 && unit[1] == 0)
                    break;
                const u8 high = unit[0];
                unit[0] = unit[1];
                unit[1] = high;
            }
        }
        m_textBuffer = storage;
        m_textBegin = storage + 1;
        m_textEnd = m_textBegin + count;
        storage[1 + count] = 0; // inside the zeroed tail or the odd last byte
    }
    else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        // UTF-8: characters of up to 16 bits; longer ones become "?".
        const u8* in = bytes + 3;
        size_t count = 0;
        for (const u8* b = in; *b; ++b)
            if (*b < 0x80 || (*b & 0xC0) == 0xC0)
                ++count;
        m_textBuffer = new c16[count + 1];
        size_t out = 0;
        // The four zero bytes after the data stop the loop and back the
        // look-ahead of a lead byte at the very end.
        for (const u8* b = in; *b && out < count; ++b)
        {
            const u8 c = *b;
            if (c < 0x80)
                m_textBuffer[out++] = c;
            else if (c < 0xC0)
                continue;
            else if (c < 0xE0)
                m_textBuffer[out++] = static_cast<c16>(((c & 0x1F) << 6) | (b[1] & 0x3F));
            else if (c < 0xF0)
                m_textBuffer[out++] = static_cast<c16>(((c & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
            else
                m_textBuffer[out++] = u'?';
        }
        m_textBuffer[out] = 0;
        delete[] storage;
        m_textBegin = m_textBuffer;
        m_textEnd = m_textBuffer + out;
    }
    else
    {
        // 8-bit text read as ISO 8859-1.
        widenInPlace(storage, size);
        storage[size] = 0;
        m_textBuffer = storage;
        m_textBegin = m_textBuffer;
        m_textEnd = m_textBuffer + size;
    }
    m_position = m_textBegin;
}

bool CXmlTextReader::read()
{
    if (!m_position || m_position >= m_textEnd || *m_position == 0)
        return false;
    parseCurrentNode();
    return true;
}

void CXmlTextReader::reportCutDocument()
{
    if (m_reportedCut)
        return;
    m_reportedCut = true;
    logLine(core::stringw("XML document ends inside a tag: ") + m_fileName, LOG_WARNING);
}

void CXmlTextReader::moveAfterTagEnd(const c16* p)
{
    const c16* const end = m_textEnd;
    p = findChar(p, end, u'>');
    if (p >= end)
    {
        reportCutDocument();
        m_position = end;
    }
    else
        m_position = p + 1;
}

void CXmlTextReader::parseCurrentNode()
{
    const c16* start = m_position;
    const c16* const end = m_textEnd;
    // The first '&' of the text is noted on the way, so that text without
    // references is copied without a second look.
    const c16* p = findEither(start, end, u'<', u'&');
    const c16* firstAmp = p;
    if (p < end && *p == u'&')
        p = findChar(p + 1, end, u'<');
    else
        firstAmp = p;
    if (p >= end)
    {
        // Trailing text is not reported; the previous node stays current.
        m_position = end;
        return;
    }
    if (p > start)
    {
        bool keep = p - start >= 3;
        if (!keep)
            for (const c16* q = start; q < p; ++q)
                if (!isWhitespace(*q))
                    keep = true;
        if (keep)
        {
            m_nodeType = EXN_TEXT;
            replaceEntities(start, p, firstAmp, m_nodeName);
            m_position = p;
            return;
        }
    }
    ++p; // past "<"
    const c16 c = p < end ? *p : c16(0);
    if (c == u'/')
        parseClosingTag(p + 1);
    else if (c == u'?')
        parseQuestionMark(p);
    else if (c == u'!' && p + 1 < end && p[1] == u'[')
        parseCData(p);
    else if (c == u'!')
        parseComment(p);
    else
        parseElement(p);
}

void CXmlTextReader::parseClosingTag(const c16* p)
{
    m_nodeType = EXN_ELEMENT_END;
    m_isEmptyElement = false;
    m_attributeCount = 0;
    const c16* const end = m_textEnd;
    const c16* nameEnd = findChar(p < end ? p : end, end, u'>');
    m_nodeName.assign(p < end ? p : end, static_cast<u32>(nameEnd - (p < end ? p : end)));
    moveAfterTagEnd(nameEnd);
}

void CXmlTextReader::parseQuestionMark(const c16* p)
{
    m_nodeType = EXN_UNKNOWN;
    moveAfterTagEnd(p);
}

void CXmlTextReader::parseCData(const c16* bang)
{
    m_nodeType = EXN_CDATA;
    const c16* const end = m_textEnd;
    if (end - bang < 8)
    {
        // Cut within "![CDATA[": the node text stays as it was.
        reportCutDocument();
        m_position = end;
        return;
    }
    const c16* body = bang + 8;
    for (const c16* q = body; q < end; ++q)
    {
        if (*q == u'>' && q - body >= 2 && q[-1] == u']' && q[-2] == u']')
        {
            m_nodeName.assign(body, static_cast<u32>(q - 2 - body));
            m_position = q + 1;
            return;
        }
    }
    m_nodeName.assign(body, 0);
    reportCutDocument();
    m_position = end;
}

void CXmlTextReader::parseComment(const c16* bang)
{
    m_nodeType = EXN_COMMENT;
    const c16* const end = m_textEnd;
    s32 depth = 1;
    const c16* q = bang + 1;
    for (; q < end; ++q)
    {
        if (*q == u'<')
            ++depth;
        else if (*q == u'>' && --depth == 0)
            break;
    }
    if (q >= end)
    {
        m_nodeName.assign(bang, 0);
        reportCutDocument();
        m_position = end;
        return;
    }
    // The body lies between "<!--" and "-->"; constructs shorter than that
    // ("<!>") give an empty text.
    const c16* finalPos = q + 1;
    const ptrdiff_t bodyLength = (finalPos - bang) - 6;
    m_nodeName.assign(bang + (bodyLength > 0 ? 3 : 0), static_cast<u32>(bodyLength > 0 ? bodyLength : 0));
    m_position = finalPos;
}

SXmlAttribute& CXmlTextReader::nextAttributeSlot()
{
    if (m_attributeCount >= m_attributes.size())
        m_attributes.push_back(SXmlAttribute());
    return m_attributes[m_attributeCount++];
}

void CXmlTextReader::parseElement(const c16* p)
{
    m_nodeType = EXN_ELEMENT;
    m_isEmptyElement = false;
    m_attributeCount = 0;
    const c16* const end = m_textEnd;
    if (p > end)
        p = end;
    const c16* nameBegin = p;
    while (p < end && *p != u'>' && !isWhitespace(*p))
        ++p;
    const c16* nameEnd = p;

    while (p < end && *p != u'>')
    {
        const c16 c = *p;
        if (isWhitespace(c))
        {
            ++p;
            continue;
        }
        if (c == u'/')
        {
            m_isEmptyElement = true;
            ++p;
            break;
        }
        const c16* attrNameBegin = p;
        while (p < end && !isWhitespace(*p) && *p != u'=')
            ++p;
        const c16* attrNameEnd = p;
        if (p < end)
            ++p; // the character after the name ("=" when written tightly)
        while (p < end && *p != u'"' && *p != u'\'')
            ++p;
        if (p >= end)
            break;
        const c16 quote = *p++;
        const c16* valueBegin = p;
        p = findEither(p, end, quote, u'&');
        const c16* firstAmp = p;
        if (p < end && *p == u'&')
            p = findChar(p + 1, end, quote);
        else
            firstAmp = p;
        if (p >= end)
            break; // a value without its closing quote is not kept
        SXmlAttribute& attribute = nextAttributeSlot();
        attribute.name.assign(attrNameBegin, static_cast<u32>(attrNameEnd - attrNameBegin));
        replaceEntities(valueBegin, p, firstAmp, attribute.value);
        ++p;
    }

    // "<a/>" was read with the "/" as part of the name.
    if (nameEnd > nameBegin && nameEnd[-1] == u'/')
    {
        --nameEnd;
        m_isEmptyElement = true;
    }
    m_nodeName.assign(nameBegin, static_cast<u32>(nameEnd - nameBegin));
    moveAfterTagEnd(p);
}

void CXmlTextReader::replaceEntities(const c16* begin, const c16* end, const c16* firstAmp, core::stringw& out)
{
    const c16* amp = firstAmp;
    if (amp >= end)
    {
        out.assign(begin, static_cast<u32>(end - begin));
        return;
    }
    const core::array<core::stringw>& table = entityTable();
    m_scratch.clear();
    const c16* copied = begin;
    // An ampersand among the last two characters cannot start a reference.
    while (amp < end && end - amp > 2)
    {
        bool matched = false;
        for (u32 i = 0; i < table.size() && !matched; ++i)
        {
            const core::stringw& entry = table[i];
            if (entry.empty())
                continue;
            const u32 nameLength = entry.size() - 1;
            if (static_cast<size_t>(end - (amp + 1)) >= nameLength &&
                std::memcmp(amp + 1, entry.c_str() + 1, nameLength * sizeof(c16)) == 0)
            {
                m_scratch.append(copied, static_cast<size_t>(amp - copied));
                m_scratch.push_back(entry[0]);
                copied = amp + 1 + nameLength;
                matched = true;
            }
        }
        if (!matched)
        {
            m_scratch.append(copied, static_cast<size_t>(amp + 1 - copied));
            copied = amp + 1;
        }
        amp = findChar(copied, end, u'&');
    }
    m_scratch.append(copied, static_cast<size_t>(end - copied));
    out.assign(m_scratch.data(), static_cast<u32>(m_scratch.size()));
}

const SXmlAttribute* CXmlTextReader::findAttribute(const core::stringw& name) const
{
    if (name.empty())
        return nullptr;
    for (u32 i = 0; i < m_attributeCount; ++i)
        if (m_attributes[i].name == name)
            return &m_attributes[i];
    return nullptr;
}

const core::stringw& CXmlTextReader::getAttributeName(u32 index) const
{
    return index < m_attributeCount ? m_attributes[index].name : core::emptyStringW();
}

const core::stringw& CXmlTextReader::getAttributeValue(const core::stringw& name) const
{
    const SXmlAttribute* attribute = findAttribute(name);
    return attribute ? attribute->value : core::emptyStringW();
}

const core::stringw& CXmlTextReader::getAttributeValue(u32 index) const
{
    return index < m_attributeCount ? m_attributes[index].value : core::emptyStringW();
}

s32 CXmlTextReader::getAttributeValueAsInt(u32 index, s32 defaultValue) const
{
    return index < m_attributeCount ? core::parseIntW(m_attributes[index].value.c_str()) : defaultValue;
}

s32 CXmlTextReader::getAttributeValueAsInt(const core::stringw& name, s32 defaultValue) const
{
    const SXmlAttribute* attribute = findAttribute(name);
    return attribute ? core::parseIntW(attribute->value.c_str()) : defaultValue;
}

s64 CXmlTextReader::getAttributeValueAsInt64(u32 index, s32 defaultValue) const
{
    return index < m_attributeCount ? parseInt64(m_attributes[index].value.c_str()) : static_cast<s64>(defaultValue);
}

s64 CXmlTextReader::getAttributeValueAsInt64(const core::stringw& name, s32 defaultValue) const
{
    const SXmlAttribute* attribute = findAttribute(name);
    return attribute ? parseInt64(attribute->value.c_str()) : static_cast<s64>(defaultValue);
}

f32 CXmlTextReader::getAttributeValueAsFloat(u32 index, f32 defaultValue) const
{
    return index < m_attributeCount ? core::parseFloatW(m_attributes[index].value.c_str()) : defaultValue;
}

f32 CXmlTextReader::getAttributeValueAsFloat(const core::stringw& name, f32 defaultValue) const
{
    const SXmlAttribute* attribute = findAttribute(name);
    return attribute ? core::parseFloatW(attribute->value.c_str()) : defaultValue;
}

const core::array<core::stringw>& CXmlTextReader::getEntityTable() const { return entityTable(); }

void CXmlTextReader::addEntity(const core::stringw& entry) { entityTable().push_back(entry); }
} // namespace ketra::io
