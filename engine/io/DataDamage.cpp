/*
 * Gathers the faults a loader finds in a data file's values and reports them as one warning, and
 * supplies the text checks that can find such faults. The note methods build a sentence and pass
 * it to add, which keeps the first and counts the rest; describe and log read that state without
 * clearing it. The checks are stateless and judge only the form of a text, not whether its number
 * fits a type.
 */
#include "engine/io/DataDamage.h"

#include "engine/core/Logger.h"
#include "engine/core/XmlReader.h"

namespace ketra::io
{
namespace
{
// A value is quoted up to this many characters in the line.
constexpr u32 kQuotedLength = 48;

bool isDigit(c16 c)
{
    return c >= u'0' && c <= u'9';
}

bool isSeparator(c16 c)
{
    return c == u' ' || c == u'\t' || c == u',' || c == u';' || c == u'\r' || c == u'\n';
}

// Reads one number from `at`; answers whether one stood there.
bool skipNumber(const core::stringw& text, u32& at, u32 end)
{
    if (at < end && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    u32 digits = 0;
    while (at < end && isDigit(text[at]))
        ++at, ++digits;
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "-"
    // fail.
    if (at < end && text[at] == u'.')
    {
        ++at;
        while (at < end && isDigit(text[at]))
            ++at, ++digits;
    }
    if (digits == 0)
        return false;
    if (at < end && (text[at] == u'e' || text[at] == u'E'))
    {
        ++at;
        if (at < end && (text[at] == u'-' || text[at] == u'+'))
            ++at;
        u32 exponent = 0;
        while (at < end && isDigit(text[at]))
            ++at, ++exponent;
        // An exponent mark needs digits after it: "1e5" passes, "1e" and "1e+" do not.
        if (exponent == 0)
            return false;
    }
    return true;
}
} // namespace

void CDataDamage::add(const core::stringw& text)
{
    // The count rises for every fault, but only the one that finds it at 0 stores its text.
    if (m_count++ == 0)
        m_first = text;
}

void CDataDamage::note(const core::stringw& element, const core::stringw& attribute, const core::stringw& value,
                       const c16* what)
{
    core::stringw text(u"<");
    text += element;
    text += u"> ";
    text += attribute;
    text += u"=\"";
    if (value.size() > kQuotedLength)
    {
        text += core::stringw(value.c_str(), kQuotedLength);
        text += u"...";
    }
    else
        text += value;
    text += u"\" ";
    text += what;
    add(text);
}

void CDataDamage::noteMissing(const core::stringw& element, const c16* attribute)
{
    core::stringw text(u"<");
    text += element;
    text += u"> has no ";
    text += attribute;
    add(text);
}

void CDataDamage::noteElement(const core::stringw& element, const c16* what)
{
    core::stringw text(u"<");
    text += element;
    text += u"> ";
    text += what;
    add(text);
}

core::stringw CDataDamage::describe() const
{
    if (m_count == 0)
        return core::stringw();
    core::stringw text = m_first;
    // The stored fault is not counted among the others: 3 faults give "(and 2 more in the file)".
    if (m_count > 1)
    {
        text += u" (and ";
        text += core::stringw(static_cast<s32>(m_count - 1));
        text += u" more in the file)";
    }
    return text;
}

bool CDataDamage::log(const core::stringw& fileName, const IXmlReader* reader) const
{
    // A document the reader calls damaged gets no second line from here, whatever was counted.
    if (m_count == 0 || (reader && reader->isDamaged()))
        return false;
    core::stringw line(linePrefix());
    line += fileName;
    line += u": ";
    line += describe();
    logLine(line, LOG_WARNING);
    return true;
}

bool isWholeNumberText(const core::stringw& text)
{
    u32 at = 0;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    if (at == text.size())
        return false;
    for (; at < text.size(); ++at)
        if (!isDigit(text[at]))
            return false;
    return true;
}

bool isNumberText(const core::stringw& text)
{
    u32 at = 0;
    // skipNumber stops at the first character it cannot use, so "12px" is refused by the test for
    // the end.
    return skipNumber(text, at, text.size()) && at == text.size();
}

bool isNumberListText(const core::stringw& text, u32 least, u32 most)
{
    u32 count = 0;
    u32 at = 0;
    const u32 end = text.size();
    while (at < end)
    {
        if (isSeparator(text[at]))
        {
            ++at;
            continue;
        }
        // A number must be followed by a separator or the end: "1-2" fails although both halves
        // are numbers.
        if (!skipNumber(text, at, end) || (at < end && !isSeparator(text[at])))
            return false;
        ++count;
    }
    // Runs of separators add nothing to the count, so "1,,2" holds two numbers; a text without
    // numbers passes only when least is 0.
    return count >= least && count <= most;
}

bool isBooleanText(const core::stringw& text)
{
    return text == u"true" || text == u"false";
}

bool isNameText(const core::stringw& text)
{
    if (text.empty())
        return false;
    for (u32 i = 0; i < text.size(); ++i)
    {
        const c16 c = text[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && !isDigit(c) && c != u'_' && c != u'-' && c != u'.' && c != u'/')
            return false;
    }
    return true;
}
} // namespace ketra::io
