#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IReadFile;

enum XmlNodeType : s32
{
    EXN_NONE = 0,        // before the first read
    EXN_ELEMENT = 1,     // an opening tag, also a self-closing one
    EXN_ELEMENT_END = 2, // a closing tag
    EXN_TEXT = 3,
    EXN_COMMENT = 4,     // "<!..." that is not "<![", document types too
    EXN_CDATA = 5,       // "<![...]]>"
    EXN_UNKNOWN = 6,     // "<?...>": declarations, processing instructions
};

struct SXmlAttribute
{
    core::stringw name;
    core::stringw value;
};

// A forward-only pull reader: each read reports one node.  It checks no
// structure; callers read until the end of their own element and skip the
// nodes they do not know (whitespace text nodes among them).
class IXmlReader : public IReferenceCounted
{
public:
    // False when no node is left.
    virtual bool read() = 0;
    // The last element closed itself ("/" before ">").
    virtual bool isEmptyElement() const = 0;
    virtual XmlNodeType getNodeType() const = 0;
    // Element name, text, comment or CDATA body; both answer the same text.
    virtual const core::stringw& getNodeName() const = 0;
    virtual const core::stringw& getNodeData() const = 0;

    // Attributes of the last element read, in document order.
    virtual u32 getAttributeCount() const = 0;
    virtual const core::stringw& getAttributeName(u32 index) const = 0;
    // Exact, case-sensitive lookup; the first of repeated names wins.
    virtual const core::stringw& getAttributeValue(const core::stringw& name) const = 0;
    virtual const core::stringw& getAttributeValue(u32 index) const = 0;
    // A missing attribute answers the default; a value without digits 0.
    virtual s32 getAttributeValueAsInt(u32 index, s32 defaultValue = 0) const = 0;
    virtual s32 getAttributeValueAsInt(const core::stringw& name, s32 defaultValue = 0) const = 0;
    virtual s64 getAttributeValueAsInt64(u32 index, s32 defaultValue = 0) const = 0;
    virtual s64 getAttributeValueAsInt64(const core::stringw& name, s32 defaultValue = 0) const = 0;
    virtual f32 getAttributeValueAsFloat(u32 index, f32 defaultValue = 0.f) const = 0;
    virtual f32 getAttributeValueAsFloat(const core::stringw& name, f32 defaultValue = 0.f) const = 0;

    // Once read has answered false: whether the document was not whole (it
    // ended inside a tag or with elements left open, or a closing tag did
    // not match its element).  The reader has logged what it met.
    virtual bool isDamaged() const { return false; }

    // The entities every reader decodes: each entry is the replacement
    // character followed by the reference's name and ";" ("&amp;", "<lt;" ...).
    virtual const core::array<core::stringw>& getEntityTable() const = 0;
    // Adds an entry (replacement character, name, ";") for every reader.
    virtual void addEntity(const core::stringw& entry) = 0;
};

// A reader over the whole of a file (read now; the file is not kept).
// Null when the file is null.
IXmlReader* createXmlReader(IReadFile* file);
} // namespace ketra::io
