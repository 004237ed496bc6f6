/*
 * Stores texts by key and expands them in two ways: key references inside a running text, and
 * placeholders filled in order. Both expanders copy untouched stretches in one piece, copyFrom
 * marking the first character not yet copied, and both take their texts from getText, so a missing
 * key stays visible in the result. Loading walks the reader forward once: load finds a container
 * element and hands the same reader to readEntries or readPhrases, which consume it up to the
 * closing tag.
 */
#include "engine/content/Dictionary.h"

#include "engine/core/XmlReader.h"

namespace ketra
{
namespace
{
bool isBlank(const core::stringw& text)
{
    for (u32 i = 0; i < text.size(); ++i)
        if (text[i] != u' ' && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n')
            return false;
    return true;
}
} // namespace

core::stringw CDictionary::getText(const core::stringc& key) const
{
    if (const auto* node = m_texts.findNode(key))
        return node->getValue();
    core::stringw missing(u"%");
    missing += core::stringw(key);
    missing += u'%';
    return missing;
}

void CDictionary::setText(const core::stringc& key, const core::stringw& text)
{
    m_texts.set(key, text);
    markChanged();
}

core::stringw CDictionary::translateText(const core::stringw& text) const
{
    const u32 n = text.size();
    if (n < 2)
        return text;
    const c16* chars = text.c_str();
    core::stringw result;
    u32 copyFrom = 0;
    u32 i = 0;
    // The last character never opens a reference.
    while (i + 1 < n)
    {
        if (chars[i] != u'%')
        {
            ++i;
            continue;
        }
        if (chars[i + 1] == u'%')
        {
            // Copies up to and including the first sign and skips the second: in "a%%b", i is 1,
            // so "a%" is copied and scanning resumes at 3.
            result.append(chars + copyFrom, i + 1 - copyFrom);
            i += 2;
            copyFrom = i;
            continue;
        }
        result.append(chars + copyFrom, i - copyFrom);
        const s32 close = text.find(u'%', i + 1);
        if (close < 0)
        {
            // An unclosed reference: the rest of the text is not shown.
            copyFrom = n;
            break;
        }
        // For "%hp%", i is 0 and close is 3, so two characters from index 1 make the key "hp".
        const core::stringw key = text.subString(i + 1, close - static_cast<s32>(i) - 1);
        // The inserted text is not scanned again: references inside it stay as they are.
        result += getText(core::stringc(key));
        i = static_cast<u32>(close) + 1;
        copyFrom = i;
    }
    // A single sign at the very end comes out here, so "50%" stays "50%".
    if (copyFrom < n)
        result.append(chars + copyFrom, n - copyFrom);
    return result;
}

core::stringw CDictionary::formatText(const core::stringc& key, const core::stringw& arg1, const core::stringw& arg2,
                                      const core::stringw& arg3, const core::stringw& arg4) const
{
    const core::stringw pattern = getText(key);
    const core::stringw* args[4] = {&arg1, &arg2, &arg3, &arg4};
    const c16* chars = pattern.c_str();
    const u32 n = pattern.size();
    core::stringw result;
    u32 copyFrom = 0;
    u32 used = 0;
    // Only the pattern is scanned, so a "#p" inside an argument is not filled. "#p of #p" with "3"
    // and "5" gives "3 of 5"; a fifth placeholder stays as written.
    for (u32 i = 0; i + 1 < n && used < 4;)
    {
        if (chars[i] == u'#' && (chars[i + 1] == u'p' || chars[i + 1] == u'P'))
        {
            result.append(chars + copyFrom, i - copyFrom);
            result += *args[used++];
            i += 2;
            copyFrom = i;
        }
        else
            ++i;
    }
    if (copyFrom < n)
        result.append(chars + copyFrom, n - copyFrom);
    return result;
}

bool CDictionary::load(io::IXmlReader* reader)
{
    // Reset before the null check, so a null reader also clears the previous result.
    m_lastLoad = SLoadResult();
    if (!reader)
        return false;
    while (reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        const core::stringw& name = reader->getNodeName();
        if (name == u"Dictionary")
        {
            if (!reader->isEmptyElement() && !readEntries(reader))
                m_lastLoad.cutShort = true;
        }
        else if (name == u"texts")
        {
            if (!reader->isEmptyElement() && !readPhrases(reader))
                m_lastLoad.cutShort = true;
        }
    }
    // One new revision for the whole document, which is why the readers below write to m_texts
    // directly and not through setText.
    markChanged();
    return true;
}

// An entry arrives as several nodes: its opening tag gives the key, the first text that is not
// blank gives the value. Pending is true between the two, so further text in the same entry is
// ignored, as is an entry with an empty key.
bool CDictionary::readEntries(io::IXmlReader* reader)
{
    core::stringc key;
    bool pending = false;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        if (type == io::EXN_ELEMENT_END && name == u"Dictionary")
            return true;
        if (type == io::EXN_ELEMENT && name == u"s")
        {
            key = core::stringc(reader->getAttributeValue(core::stringw(u"n")));
            pending = !key.empty();
        }
        else if (type == io::EXN_TEXT && pending)
        {
            // Indentation between entries is no entry's text.
            if (isBlank(reader->getNodeData()))
                continue;
            m_texts.set(key, reader->getNodeData());
            ++m_lastLoad.textsRead;
            pending = false;
        }
        else if (type == io::EXN_ELEMENT_END && pending && name == u"s")
        {
            // The closing tag came with no text but blanks: the key is stored with an empty text,
            // so getText does not report it as missing.
            m_texts.set(key, core::stringw());
            ++m_lastLoad.textsRead;
            pending = false;
        }
    }
    return false;
}

// A phrase carries both key and text as attributes, so its opening tag is enough and no state is
// kept between nodes.
bool CDictionary::readPhrases(io::IXmlReader* reader)
{
    static const core::stringw tagName(u"tag");
    static const core::stringw textName(u"text");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        if (type == io::EXN_ELEMENT_END && name == u"texts")
            return true;
        if (type == io::EXN_ELEMENT && name == u"phrase")
        {
            m_texts.set(core::stringc(reader->getAttributeValue(tagName)), reader->getAttributeValue(textName));
            ++m_lastLoad.textsRead;
        }
    }
    return false;
}
} // namespace ketra
