#include "engine/io/XmlTextReader.h"

#include <algorithm>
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

// Characters that end the parts of a tag, one bit per role, so that a
// name or a gap is scanned with one look-up per character.
enum : u8
{
    kSpace = 1,
    kTagEnd = 2,
    kEquals = 4,
    kQuote = 8,
};

struct SCharClasses
{
    u8 bits[256] = {};
    constexpr SCharClasses()
    {
        bits[u' '] = bits[u'\t'] = bits[u'\r'] = bits[u'\n'] = kSpace;
        bits[u'>'] = kTagEnd;
        bits[u'='] = kEquals;
        bits[u'"'] = bits[u'\''] = kQuote;
    }
};

constexpr SCharClasses kCharClasses;

inline u8 charClass(u8 c)
{
    return kCharClasses.bits[c];
}
inline u8 charClass(c16 c)
{
    return c < 256 ? kCharClasses.bits[c] : 0;
}

// The first character from p on (before end) in one of the classes.
template <typename C>
inline const C* skipUntil(const C* p, const C* end, u8 classes)
{
    while (p < end && !(charClass(*p) & classes))
        ++p;
    return p;
}

// Zero bytes kept past the end of 8-bit text, so that a copy may read a
// block of sixteen bytes from any character of the text on.
constexpr size_t kTextTailBytes = 16;

// The same over 8-bit text, four characters a look while none stops it.
inline const u8* skipUntil(const u8* p, const u8* end, u8 classes)
{
    while (end - p >= 4 && !((charClass(p[0]) | charClass(p[1]) | charClass(p[2]) | charClass(p[3])) & classes))
        p += 4;
    while (p < end && !(charClass(*p) & classes))
        ++p;
    return p;
}

// The first character from p on (before end) that is a or b; end when
// there is none.  Long runs of text and values are compared sixteen bytes
// at a time.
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

// The same over 8-bit text; a and b are below 128 here.
inline const u8* findEither(const u8* p, const u8* end, c16 a, c16 b)
{
    const u8 wantedA = static_cast<u8>(a);
    const u8 wantedB = static_cast<u8>(b);
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi8(static_cast<char>(wantedA));
    const __m128i wantB = _mm_set1_epi8(static_cast<char>(wantedB));
    while (end - p >= 16)
    {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, wantA), _mm_cmpeq_epi8(chunk, wantB)));
        if (hits != 0)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        p += 16;
    }
#endif
    while (p < end && *p != wantedA && *p != wantedB)
        ++p;
    return p;
}

template <typename C>
inline const C* findChar(const C* p, const C* end, c16 c)
{
    return findEither(p, end, c, c);
}

inline void assignText(core::stringw& out, const c16* begin, const c16* end)
{
    out.assign(begin, static_cast<u32>(end - begin));
}

inline void assignText(core::stringw& out, const u8* begin, const u8* end)
{
    out.assignBytes(begin, static_cast<u32>(end - begin));
}

// Copies the characters from begin to end to `to`; answers the end of the copy.
inline c16* copyWidened(c16* to, const c16* begin, const c16* end)
{
    std::memcpy(to, begin, static_cast<size_t>(end - begin) * sizeof(c16));
    return to + (end - begin);
}

inline c16* copyWidened(c16* __restrict to, const u8* __restrict begin, const u8* end)
{
    const size_t n = static_cast<size_t>(end - begin);
    for (size_t i = 0; i < n; ++i)
        to[i] = begin[i];
    return to + n;
}

// Whether the n characters at text are those of the entry name.
inline bool sameCharacters(const c16* text, const c16* name, u32 n)
{
    return std::memcmp(text, name, n * sizeof(c16)) == 0;
}

inline bool sameCharacters(const u8* text, const c16* name, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        if (static_cast<c16>(text[i]) != name[i])
            return false;
    return true;
}

inline u32 readBigEndian32(const u8* p)
{
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}

inline u32 readLittleEndian32(const u8* p)
{
    return (static_cast<u32>(p[3]) << 24) | (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[1]) << 8) | p[0];
}

} // namespace

s64 parseXmlInt64(const c16* text)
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

const core::array<core::stringw>& getXmlEntityTable() { return entityTable(); }

void addXmlEntity(const core::stringw& entry) { entityTable().push_back(entry); }

IXmlReader* createXmlReader(IReadFile* file)
{
    if (!file)
        return nullptr;
    return new CXmlTextReader(file);
}

CXmlTextReader::CXmlTextReader(IReadFile* file) : CXmlTextReader(file, true) {}

CXmlTextReader::CXmlTextReader(IReadFile* file, bool reportTrouble) : m_reportTrouble(reportTrouble)
{
    if (file)
    {
        m_fileName = file->getFileName();
        loadText(file);
    }
}

CXmlTextReader::~CXmlTextReader() = default;

void CXmlTextReader::noteTrouble(const core::stringw& line, ELogLevel level)
{
    m_hadTrouble = true;
    if (m_reportTrouble)
        logLine(line, level);
}

void CXmlTextReader::loadText(IReadFile* file)
{
    const s32 fileSize = file->getSize();
    if (fileSize <= 0)
        return;
    // Room for the bytes and a zero tail of kTextTailBytes after them (block
    // copies read into it, the UTF-8 decoding looks up to four bytes ahead),
    // as 16-bit units so that UTF-16 little-endian text can be used where it
    // lies.
    const size_t units = (static_cast<size_t>(fileSize) + kTextTailBytes) / 2 + 1;
    std::unique_ptr<c16[]> storage(new (std::nothrow) c16[units]);
    if (!storage)
    {
        noteTrouble(core::stringw("Not enough memory to read XML file ") + m_fileName, LOG_ERROR);
        return;
    }
    u8* bytes = reinterpret_cast<u8*>(storage.get());
    const s32 got = file->read(bytes, static_cast<u32>(fileSize));
    if (got <= 0)
        return;
    // A short read leaves the rest of the buffer unset: only what arrived counts.
    const size_t size = static_cast<size_t>(got);
    std::memset(bytes + size, 0, units * 2 - size);

    if (size >= 4 && ((bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) ||
                      (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0)))
    {
        // UTF-32: each unit after the mark keeps its low 16 bits.
        const bool bigEndian = bytes[0] == 0;
        const size_t count = (size - 4) / 4;
        std::unique_ptr<c16[]> text(new c16[count + 1]);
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
            text[i] = static_cast<c16>(value & 0xFFFF);
        }
        text[count] = 0;
        m_textBuffer = std::move(text);
        m_position = m_textBuffer.get();
        m_textEnd = m_textBuffer.get() + count;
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
        storage[1 + count] = 0; // inside the zeroed tail or the odd last byte
        m_textBuffer = std::move(storage);
        m_position = m_textBuffer.get() + 1;
        m_textEnd = m_textBuffer.get() + 1 + count;
    }
    else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        // UTF-8: characters of up to 16 bits; longer ones become "?".
        const u8* in = bytes + 3;
        size_t count = 0;
        for (const u8* b = in; *b; ++b)
            if (*b < 0x80 || (*b & 0xC0) == 0xC0)
                ++count;
        std::unique_ptr<c16[]> holder(new c16[count + 1]);
        c16* const text = holder.get();
        size_t out = 0;
        // The four zero bytes after the data stop the loop and back the
        // look-ahead of a lead byte at the very end.
        for (const u8* b = in; *b && out < count; ++b)
        {
            const u8 c = *b;
            if (c < 0x80)
                text[out++] = c;
            else if (c < 0xC0)
                continue;
            else if (c < 0xE0)
                text[out++] = static_cast<c16>(((c & 0x1F) << 6) | (b[1] & 0x3F));
            else if (c < 0xF0)
                text[out++] = static_cast<c16>(((c & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
            else
                text[out++] = u'?';
        }
        text[out] = 0;
        m_textBuffer = std::move(holder);
        m_position = text;
        m_textEnd = text + out;
    }
    else
    {
        // 8-bit text read as ISO 8859-1 where it lies; the zeroed tail ends it.
        m_textBuffer = std::move(storage);
        m_narrowText = true;
        m_position = bytes;
        m_textEnd = bytes + size;
    }
}

bool CXmlTextReader::read()
{
    if (m_narrowText)
    {
        const u8* p = position<u8>();
        if (!p || p >= textEnd<u8>() || *p == 0)
        {
            reportOpenElementsAtEnd();
            return false;
        }
        parseCurrentNode<u8>();
        return true;
    }
    const c16* p = position<c16>();
    if (!p || p >= textEnd<c16>() || *p == 0)
    {
        reportOpenElementsAtEnd();
        return false;
    }
    parseCurrentNode<c16>();
    return true;
}

void CXmlTextReader::reportOpenElementsAtEnd()
{
    // One line a document: a closing tag that did not match was said already.
    if (m_openElements.empty() || m_reportedCut || m_reportedMismatch)
        return;
    m_reportedCut = true;
    m_damaged = true;
    const auto& innermost = m_openElements.back();
    core::stringw name;
    if (m_narrowText)
        assignText(name, static_cast<const u8*>(innermost.first),
                   static_cast<const u8*>(innermost.first) + innermost.second);
    else
        assignText(name, static_cast<const c16*>(innermost.first),
                   static_cast<const c16*>(innermost.first) + innermost.second);
    noteTrouble(core::stringw("XML document is cut short: ") + core::stringw(static_cast<s32>(m_openElements.size())) +
                    core::stringw(" element(s) left open at its end, the innermost <") + name + core::stringw(">: ") +
                    m_fileName,
                LOG_WARNING);
    m_openElements.clear();
}

template <typename C>
void CXmlTextReader::closeOpenElement(const C* nameBegin, const C* nameEnd)
{
    while (nameEnd > nameBegin && isWhitespace(nameEnd[-1]))
        --nameEnd;
    const u32 length = static_cast<u32>(nameEnd - nameBegin);
    bool matches = false;
    if (!m_openElements.empty())
    {
        const auto& open = m_openElements.back();
        matches = open.second == length && std::equal(nameBegin, nameEnd, static_cast<const C*>(open.first));
        m_openElements.pop_back();
    }
    if (matches || m_reportedMismatch)
        return;
    m_reportedMismatch = true;
    m_damaged = true;
    core::stringw name;
    assignText(name, nameBegin, nameEnd);
    noteTrouble(core::stringw("XML document is not well-formed: the closing tag </") + name +
                    core::stringw("> closes no element of that name: ") + m_fileName,
                LOG_WARNING);
}

void CXmlTextReader::reportCutDocument()
{
    if (m_reportedCut)
        return;
    m_reportedCut = true;
    m_damaged = true;
    noteTrouble(core::stringw("XML document ends inside a tag: ") + m_fileName, LOG_WARNING);
}

template <typename C>
void CXmlTextReader::moveAfterTagEnd(const C* p)
{
    const C* const end = textEnd<C>();
    p = findChar(p, end, u'>');
    if (p >= end)
    {
        reportCutDocument();
        m_position = end;
    }
    else
        m_position = p + 1;
}

template <typename C>
void CXmlTextReader::parseCurrentNode()
{
    const C* start = position<C>();
    const C* const end = textEnd<C>();
    // The first '&' of the text is noted on the way, so that text without
    // references is copied without a second look.
    const C* p = findEither(start, end, u'<', u'&');
    const C* firstAmp = p;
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
            for (const C* q = start; q < p; ++q)
                if (!isWhitespace(*q))
                    keep = true;
        if (keep)
        {
            m_nodeType = EXN_TEXT;
            setNodeText(rangeOf(start, p, firstAmp));
            m_position = p;
            return;
        }
    }
    ++p; // past "<"
    const c16 c = p < end ? static_cast<c16>(*p) : c16(0);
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

template <typename C>
void CXmlTextReader::parseClosingTag(const C* p)
{
    m_nodeType = EXN_ELEMENT_END;
    m_isEmptyElement = false;
    m_attributeCount = 0;
    const C* const end = textEnd<C>();
    const C* nameBegin = p < end ? p : end;
    const C* nameEnd = findChar(nameBegin, end, u'>');
    setNodeText(rangeOf(nameBegin, nameEnd));
    closeOpenElement(nameBegin, nameEnd);
    moveAfterTagEnd(nameEnd);
}

template <typename C>
void CXmlTextReader::parseQuestionMark(const C* p)
{
    m_nodeType = EXN_UNKNOWN;
    moveAfterTagEnd(p);
}

template <typename C>
void CXmlTextReader::parseCData(const C* bang)
{
    m_nodeType = EXN_CDATA;
    const C* const end = textEnd<C>();
    if (end - bang < 8)
    {
        // Cut within "![CDATA[": the node text stays as it was.
        reportCutDocument();
        m_position = end;
        return;
    }
    const C* body = bang + 8;
    for (const C* q = body; q < end; ++q)
    {
        if (*q == u'>' && q - body >= 2 && q[-1] == u']' && q[-2] == u']')
        {
            setNodeText(rangeOf(body, q - 2));
            m_position = q + 1;
            return;
        }
    }
    setNodeText(rangeOf(body, body));
    reportCutDocument();
    m_position = end;
}

template <typename C>
void CXmlTextReader::parseComment(const C* bang)
{
    m_nodeType = EXN_COMMENT;
    const C* const end = textEnd<C>();
    s32 depth = 1;
    const C* q = bang + 1;
    for (; q < end; ++q)
    {
        if (*q == u'<')
            ++depth;
        else if (*q == u'>' && --depth == 0)
            break;
    }
    if (q >= end)
    {
        setNodeText(rangeOf(bang, bang));
        reportCutDocument();
        m_position = end;
        return;
    }
    // The body lies between "<!--" and "-->"; constructs shorter than that
    // ("<!>") give an empty text.
    const C* finalPos = q + 1;
    const ptrdiff_t bodyLength = (finalPos - bang) - 6;
    const C* body = bang + (bodyLength > 0 ? 3 : 0);
    setNodeText(rangeOf(body, body + (bodyLength > 0 ? bodyLength : 0)));
    m_position = finalPos;
}

inline CXmlTextReader::SAttributeSlot& CXmlTextReader::nextAttributeSlot()
{
    if (m_attributeCount >= m_attributes.size())
        m_attributes.push_back(SAttributeSlot());
    SAttributeSlot& slot = m_attributes[m_attributeCount++];
    slot.nameMade = false;
    slot.valueMade = false;
    return slot;
}

template <typename C>
inline CXmlTextReader::STextRange CXmlTextReader::rangeOf(const C* begin, const C* end, const C* firstAmp) const
{
    STextRange range;
    range.begin = begin;
    range.length = static_cast<u32>(end - begin);
    if (firstAmp && firstAmp < end)
        range.firstAmp = static_cast<u32>(firstAmp - begin);
    return range;
}

inline void CXmlTextReader::setNodeText(const STextRange& range)
{
    m_nodeText = range;
    m_nodeNameMade = false;
}

void CXmlTextReader::makeText(const STextRange& range, core::stringw& out) const
{
    if (m_narrowText)
    {
        const u8* begin = static_cast<const u8*>(range.begin);
        if (range.firstAmp == STextRange::kNoEntities)
            out.assignBytesInBlocks(begin, range.length); // the zero tail backs the last block
        else
            replaceEntities(begin, begin + range.length, begin + range.firstAmp, out);
        return;
    }
    const c16* begin = static_cast<const c16*>(range.begin);
    if (range.firstAmp == STextRange::kNoEntities)
        assignText(out, begin, begin + range.length);
    else
        replaceEntities(begin, begin + range.length, begin + range.firstAmp, out);
}

inline const core::stringw& CXmlTextReader::nodeText() const
{
    return madeText(m_nodeText, m_nodeNameMade, m_nodeName);
}

const core::stringw& CXmlTextReader::getNodeName() const { return nodeText(); }

const core::stringw& CXmlTextReader::getNodeData() const { return nodeText(); }

bool CXmlTextReader::rangeEquals(const STextRange& range, const core::stringw& text) const
{
    if (range.length != text.size())
        return false;
    if (m_narrowText)
        return sameCharacters(static_cast<const u8*>(range.begin), text.c_str(), range.length);
    return sameCharacters(static_cast<const c16*>(range.begin), text.c_str(), range.length);
}

template <typename C>
void CXmlTextReader::parseElement(const C* p)
{
    m_nodeType = EXN_ELEMENT;
    m_isEmptyElement = false;
    m_attributeCount = 0;
    const C* const end = textEnd<C>();
    if (p > end)
        p = end;
    const C* nameBegin = p;
    p = skipUntil(p, end, kSpace | kTagEnd);
    const C* nameEnd = p;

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
        const C* attrNameBegin = p;
        p = skipUntil(p, end, kSpace | kEquals);
        const C* attrNameEnd = p;
        if (p < end)
            ++p; // the character after the name ("=" when written tightly)
        p = skipUntil(p, end, kQuote);
        if (p >= end)
            break;
        const c16 quote = *p++;
        const C* valueBegin = p;
        p = findEither(p, end, quote, u'&');
        const C* firstAmp = p;
        if (p < end && *p == u'&')
            p = findChar(p + 1, end, quote);
        else
            firstAmp = p;
        if (p >= end)
            break; // a value without its closing quote is not kept
        SAttributeSlot& attribute = nextAttributeSlot();
        attribute.name = rangeOf(attrNameBegin, attrNameEnd);
        attribute.value = rangeOf(valueBegin, p, firstAmp);
        ++p;
    }

    // "<a/>" was read with the "/" as part of the name.
    if (nameEnd > nameBegin && nameEnd[-1] == u'/')
    {
        --nameEnd;
        m_isEmptyElement = true;
    }
    setNodeText(rangeOf(nameBegin, nameEnd));
    if (!m_isEmptyElement)
        m_openElements.emplace_back(nameBegin, static_cast<u32>(nameEnd - nameBegin));
    moveAfterTagEnd(p);
}

template <typename C>
void CXmlTextReader::replaceEntities(const C* begin, const C* end, const C* firstAmp, core::stringw& out) const
{
    const C* amp = firstAmp;
    const core::array<core::stringw>& table = entityTable();
    // A reference is never shorter than the character it becomes, so the
    // text does not grow.
    const size_t room = static_cast<size_t>(end - begin);
    if (m_scratch.size() < room)
        m_scratch.resize(room);
    c16* const first = m_scratch.data();
    c16* written = first;
    const C* copied = begin;
    // An ampersand among the last two characters cannot start a reference.
    while (amp < end && end - amp > 2)
    {
        written = copyWidened(written, copied, amp);
        copied = amp + 1;
        c16 replacement = u'&';
        const size_t left = static_cast<size_t>(end - copied);
        for (u32 i = 0; i < table.size(); ++i)
        {
            const core::stringw& entry = table[i];
            if (entry.empty())
                continue;
            const u32 nameLength = entry.size() - 1;
            if (left >= nameLength && sameCharacters(copied, entry.c_str() + 1, nameLength))
            {
                replacement = entry[0];
                copied += nameLength;
                break;
            }
        }
        *written++ = replacement;
        amp = findChar(copied, end, u'&');
    }
    written = copyWidened(written, copied, end);
    out.assign(first, static_cast<u32>(written - first));
}

u32 CXmlTextReader::findAttribute(const core::stringw& name) const
{
    if (name.empty())
        return m_attributeCount;
    for (u32 i = 0; i < m_attributeCount; ++i)
        if (rangeEquals(m_attributes[i].name, name))
            return i;
    return m_attributeCount;
}

const core::stringw& CXmlTextReader::madeTextAside(const STextRange& range, bool& made, core::stringw& text) const
{
    makeText(range, text);
    made = true;
    return text;
}

inline const core::stringw& CXmlTextReader::madeText(const STextRange& range, bool& made, core::stringw& text) const
{
    if (made)
        return text;
    // The common case, widened here: 8-bit text without references into a
    // string that has the room already (it never shrinks, and its slot is
    // reused from node to node).  The rest is made aside.
    const u32 length = range.length;
    const u32 room = length < 16 ? 17 : length + 1;
    if (!m_narrowText || range.firstAmp != STextRange::kNoEntities || text.getAllocated() < room)
        return madeTextAside(range, made, text);
    text.assignBytesInBlocks(static_cast<const u8*>(range.begin), length);
    made = true;
    return text;
}

inline const core::stringw& CXmlTextReader::attributeName(u32 index) const
{
    SAttributeSlot& slot = m_attributes[index];
    return madeText(slot.name, slot.nameMade, slot.made.name);
}

inline const core::stringw& CXmlTextReader::attributeValue(u32 index) const
{
    SAttributeSlot& slot = m_attributes[index];
    return madeText(slot.value, slot.valueMade, slot.made.value);
}

const core::stringw& CXmlTextReader::getAttributeName(u32 index) const
{
    return index < m_attributeCount ? attributeName(index) : core::emptyStringW();
}

const core::stringw& CXmlTextReader::getAttributeValue(const core::stringw& name) const
{
    return getAttributeValue(findAttribute(name));
}

const core::stringw& CXmlTextReader::getAttributeValue(u32 index) const
{
    return index < m_attributeCount ? attributeValue(index) : core::emptyStringW();
}

s32 CXmlTextReader::getAttributeValueAsInt(u32 index, s32 defaultValue) const
{
    return index < m_attributeCount ? core::parseIntW(attributeValue(index).c_str()) : defaultValue;
}

s32 CXmlTextReader::getAttributeValueAsInt(const core::stringw& name, s32 defaultValue) const
{
    return getAttributeValueAsInt(findAttribute(name), defaultValue);
}

s64 CXmlTextReader::getAttributeValueAsInt64(u32 index, s32 defaultValue) const
{
    return index < m_attributeCount ? parseXmlInt64(attributeValue(index).c_str()) : static_cast<s64>(defaultValue);
}

s64 CXmlTextReader::getAttributeValueAsInt64(const core::stringw& name, s32 defaultValue) const
{
    return getAttributeValueAsInt64(findAttribute(name), defaultValue);
}

f32 CXmlTextReader::getAttributeValueAsFloat(u32 index, f32 defaultValue) const
{
    return index < m_attributeCount ? core::parseFloatW(attributeValue(index).c_str()) : defaultValue;
}

f32 CXmlTextReader::getAttributeValueAsFloat(const core::stringw& name, f32 defaultValue) const
{
    return getAttributeValueAsFloat(findAttribute(name), defaultValue);
}

const core::array<core::stringw>& CXmlTextReader::getEntityTable() const { return entityTable(); }

void CXmlTextReader::addEntity(const core::stringw& entry) { entityTable().push_back(entry); }
} // namespace ketra::io
