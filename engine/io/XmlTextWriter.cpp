/*
 * Turns calls for elements, text, comments and closing tags into 16-bit XML. The put helpers
 * collect bytes in m_out, and the public write methods finish with flush, which hands them to the
 * file and empties the buffer. m_depth rises in closeElement and falls in writeClosingTag, so the
 * caller must pair each non-empty element with a closing tag. Apart from the header, a line break
 * appears where the caller asks for one with writeLineBreak.
 */
#include "engine/io/XmlTextWriter.h"

#include "engine/io/WriteFile.h"

namespace ketra::io
{
IXmlWriter* createXmlWriter(IWriteFile* file) { return new CXmlTextWriter(file); }

CXmlTextWriter::CXmlTextWriter(IWriteFile* file) : m_file(file) {}

CXmlTextWriter::~CXmlTextWriter() = default;

// The low byte goes first: u'A' (0x0041) becomes 41 00, whatever the byte order of the machine.
void CXmlTextWriter::put(c16 c)
{
    m_out.push_back(static_cast<char>(c & 0xFF));
    m_out.push_back(static_cast<char>(c >> 8));
}

void CXmlTextWriter::put(const c16* text)
{
    for (; *text; ++text)
        put(*text);
}

// CR and LF become character references because an XML parser normalizes raw ones: a plain line
// feed in an attribute value would be read back as a space.
void CXmlTextWriter::putEscaped(const c16* text)
{
    for (; *text; ++text)
    {
        switch (*text)
        {
        case u'&': put(u"&amp;"); break;
        case u'<': put(u"&lt;"); break;
        case u'>': put(u"&gt;"); break;
        case u'"': put(u"&quot;"); break;
        case u'\'': put(u"&apos;"); break;
        case u'\r': put(u"&#xD;"); break;
        case u'\n': put(u"&#xA;"); break;
        default: put(*text); break;
        }
    }
}

void CXmlTextWriter::putIndentation()
{
    for (s32 i = 0; i < m_depth; ++i)
        put(u'\t');
}

void CXmlTextWriter::flush()
{
    if (m_file && !m_out.empty())
        m_file->write(m_out.data(), static_cast<u32>(m_out.size()));
    m_out.clear();
}

void CXmlTextWriter::writeXMLHeader()
{
    if (!m_file)
        return;
    // The byte order mark goes in as two raw bytes and has to precede all text.
    m_out.push_back(static_cast<char>(0xFF));
    m_out.push_back(static_cast<char>(0xFE));
    put(u"<?xml version=\"1.0\"?>");
    flush();
    writeLineBreak();
    m_textWrittenLast = false;
}

void CXmlTextWriter::putAttribute(const c16* name, const c16* value)
{
    put(u' ');
    put(name);
    put(u"=\"");
    putEscaped(value);
    put(u'"');
    // An attribute passes through the text path; the element clears the flag.
    m_textWrittenLast = true;
}

void CXmlTextWriter::openElement(const c16* name)
{
    putIndentation();
    put(u'<');
    put(name);
}

// An empty element leaves m_depth alone, since no closing tag follows it; otherwise its children
// are indented one tab deeper.
void CXmlTextWriter::closeElement(bool empty)
{
    if (empty)
        put(u" />");
    else
    {
        put(u'>');
        ++m_depth;
    }
    flush();
    m_textWrittenLast = false;
}

void CXmlTextWriter::writeElement(const c16* name, bool empty, const core::array<core::stringw>& names,
                                  const core::array<core::stringw>& values)
{
    if (!m_file || !name)
        return;
    openElement(name);
    // The shorter array decides: three names with two values give two attributes.
    const u32 count = names.size() < values.size() ? names.size() : values.size();
    for (u32 i = 0; i < count; ++i)
        putAttribute(names[i].c_str(), values[i].c_str());
    closeElement(empty);
}

void CXmlTextWriter::writeElement(const c16* name, bool empty, const c16* attr1Name, const c16* attr1Value,
                                  const c16* attr2Name, const c16* attr2Value, const c16* attr3Name,
                                  const c16* attr3Value, const c16* attr4Name, const c16* attr4Value,
                                  const c16* attr5Name, const c16* attr5Value)
{
    if (!m_file || !name)
        return;
    openElement(name);
    const c16* pairs[5][2] = {{attr1Name, attr1Value},
                              {attr2Name, attr2Value},
                              {attr3Name, attr3Value},
                              {attr4Name, attr4Value},
                              {attr5Name, attr5Value}};
    // A pair with a null half is skipped without ending the loop, so later pairs are still
    // written.
    for (const auto& pair : pairs)
        if (pair[0] && pair[1])
            putAttribute(pair[0], pair[1]);
    closeElement(empty);
}

void CXmlTextWriter::writeComment(const c16* comment)
{
    if (!m_file || !comment)
        return;
    put(u"<!--");
    putEscaped(comment);
    put(u"-->");
    flush();
    // The comment's text goes the text path, like an attribute's value.
    m_textWrittenLast = true;
}

void CXmlTextWriter::writeClosingTag(const c16* name)
{
    if (!m_file || !name)
        return;
    // The depth drops first so that the closing tag lines up with its opening tag. Right after
    // text no tabs are written, because they would become part of the element's content.
    --m_depth;
    if (m_depth > 0 && !m_textWrittenLast)
        putIndentation();
    put(u"</");
    put(name);
    put(u'>');
    flush();
    m_textWrittenLast = false;
}

void CXmlTextWriter::writeText(const c16* text)
{
    if (!m_file || !text)
        return;
    putEscaped(text);
    flush();
    m_textWrittenLast = true;
}

void CXmlTextWriter::writeLineBreak()
{
    if (!m_file)
        return;
    put(u"\r\n");
    flush();
}
} // namespace ketra::io
