#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IWriteFile;

// Writes UTF-16 little-endian XML: a fixed header, tab indentation and
// escaped texts.  Line breaks are the caller's: the engine writes one after
// each opening tag, self-closing element and closing tag.
class IXmlWriter : public IReferenceCounted
{
public:
    // Byte-order mark, <?xml version="1.0"?> and a line break.
    virtual void writeXMLHeader() = 0;
    // One attribute for each index below the smaller of the two counts.
    virtual void writeElement(const c16* name, bool empty, const core::array<core::stringw>& names,
                              const core::array<core::stringw>& values) = 0;
    // Up to five attributes; a pair with a null name or value is left out.
    virtual void writeElement(const c16* name, bool empty = false, const c16* attr1Name = nullptr,
                              const c16* attr1Value = nullptr, const c16* attr2Name = nullptr,
                              const c16* attr2Value = nullptr, const c16* attr3Name = nullptr,
                              const c16* attr3Value = nullptr, const c16* attr4Name = nullptr,
                              const c16* attr4Value = nullptr, const c16* attr5Name = nullptr,
                              const c16* attr5Value = nullptr) = 0;
    virtual void writeComment(const c16* comment) = 0;
    virtual void writeClosingTag(const c16* name) = 0;
    virtual void writeText(const c16* text) = 0;
    // Carriage return and line feed.
    virtual void writeLineBreak() = 0;
};

// A writer over a file (grabbed); a null file gives a writer that writes nothing.
IXmlWriter* createXmlWriter(IWriteFile* file);
} // namespace ketra::io
