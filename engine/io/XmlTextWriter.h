/*
 * Declares a writer that builds each piece of XML in m_out through its private helpers and then
 * flushes it to m_file. Both writeElement forms share openElement and closeElement and differ in
 * how they gather the attributes between them.
 */
#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/core/XmlWriter.h"

namespace ketra::io
{
// The XML writer: every operation sends its 16-bit text to the file as
// little-endian code units in one write.
class CXmlTextWriter : public IXmlWriter
{
public:
    explicit CXmlTextWriter(IWriteFile* file);
    ~CXmlTextWriter() override;

    void writeXMLHeader() override;
    void writeElement(const c16* name, bool empty, const core::array<core::stringw>& names,
                      const core::array<core::stringw>& values) override;
    void writeElement(const c16* name, bool empty = false, const c16* attr1Name = nullptr,
                      const c16* attr1Value = nullptr, const c16* attr2Name = nullptr,
                      const c16* attr2Value = nullptr, const c16* attr3Name = nullptr,
                      const c16* attr3Value = nullptr, const c16* attr4Name = nullptr,
                      const c16* attr4Value = nullptr, const c16* attr5Name = nullptr,
                      const c16* attr5Value = nullptr) override;
    void writeComment(const c16* comment) override;
    void writeClosingTag(const c16* name) override;
    void writeText(const c16* text) override;
    void writeLineBreak() override;

private:
    void put(const c16* text);
    void put(c16 c);
    void putEscaped(const c16* text);
    void putIndentation();
    void putAttribute(const c16* name, const c16* value);
    void openElement(const c16* name);
    void closeElement(bool empty);
    void flush();

    // May be null; the write methods then return without output and leave the depth as it is.
    core::ref_ptr<IWriteFile> m_file;
    // Number of open elements, which is also the number of tabs before the next element.
    s32 m_depth = 0;
    // Set after text or a comment, so that writeClosingTag leaves out its indentation.
    bool m_textWrittenLast = false;
    std::string m_out;
};
} // namespace ketra::io
