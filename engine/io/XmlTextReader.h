#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <string>

#include "engine/core/Logger.h"
#include "engine/core/XmlReader.h"

namespace ketra::io
{
// The XML pull reader.  The whole document is read when the reader is built:
// UTF-32 and UTF-16 of either byte order and UTF-8 are told by their
// byte-order marks and turned into 16-bit text; anything else is read as
// ISO 8859-1, one character per byte, where it lies.  A read notes where the
// node's name or text and its attributes' names and values lie in the text;
// each is made into a string (widened, its entities replaced) only when it
// is asked for.  Every scan stops at the end of the text, so a cut or broken
// document ends the node stream cleanly.
class CXmlTextReader : public IXmlReader
{
public:
    explicit CXmlTextReader(IReadFile* file);
    // With reportTrouble false a document cut inside a tag, or one too big
    // to hold, is only noted (hadTrouble) instead of logged.
    CXmlTextReader(IReadFile* file, bool reportTrouble);
    ~CXmlTextReader() override;

    bool read() override;
    bool isEmptyElement() const override { return m_isEmptyElement; }
    XmlNodeType getNodeType() const override { return m_nodeType; }
    const core::stringw& getNodeName() const override;
    const core::stringw& getNodeData() const override;

    u32 getAttributeCount() const override { return m_attributeCount; }
    const core::stringw& getAttributeName(u32 index) const override;
    const core::stringw& getAttributeValue(const core::stringw& name) const override;
    const core::stringw& getAttributeValue(u32 index) const override;
    s32 getAttributeValueAsInt(u32 index, s32 defaultValue = 0) const override;
    s32 getAttributeValueAsInt(const core::stringw& name, s32 defaultValue = 0) const override;
    s64 getAttributeValueAsInt64(u32 index, s32 defaultValue = 0) const override;
    s64 getAttributeValueAsInt64(const core::stringw& name, s32 defaultValue = 0) const override;
    f32 getAttributeValueAsFloat(u32 index, f32 defaultValue = 0.f) const override;
    f32 getAttributeValueAsFloat(const core::stringw& name, f32 defaultValue = 0.f) const override;

    const core::array<core::stringw>& getEntityTable() const override;
    void addEntity(const core::stringw& entry) override;

    // Whether anything was noted that a reporting reader logs.
    bool hadTrouble() const { return m_hadTrouble; }
    bool isDamaged() const override { return m_damaged; }

private:
    void noteTrouble(const core::stringw& line, ELogLevel level);

    void loadText(IReadFile* file);
    // The parsing steps run over 16-bit text (C = c16) or over 8-bit text
    // where it lies (C = u8, one character per byte).
    template <typename C>
    void parseCurrentNode();
    template <typename C>
    void parseClosingTag(const C* p);
    template <typename C>
    void parseQuestionMark(const C* p);
    template <typename C>
    void parseCData(const C* p);
    template <typename C>
    void parseComment(const C* p);
    template <typename C>
    void parseElement(const C* p);
    void reportCutDocument();
    // At the end of the text: elements still open mean the document was cut.
    void reportOpenElementsAtEnd();
    template <typename C>
    void closeOpenElement(const C* nameBegin, const C* nameEnd);
    // Moves past the first '>' from p on; a document cut before it is
    // reported and read to its end.
    template <typename C>
    void moveAfterTagEnd(const C* p);

    // Where a name, value or text lies in the text: `length` characters
    // from `begin`; `firstAmp` is the offset of its first '&' when its
    // entities are to be replaced, else kNoEntities.
    struct STextRange
    {
        static constexpr u32 kNoEntities = 0xFFFFFFFFu;
        const void* begin = nullptr;
        u32 length = 0;
        u32 firstAmp = kNoEntities;
    };
    // An attribute: where its name and value lie, and their strings once
    // asked for.
    struct SAttributeSlot
    {
        STextRange name;
        STextRange value;
        bool nameMade = false;
        bool valueMade = false;
        SXmlAttribute made;
    };

    template <typename C>
    STextRange rangeOf(const C* begin, const C* end, const C* firstAmp = nullptr) const;
    void setNodeText(const STextRange& range);
    const core::stringw& nodeText() const;
    // The string of a range: widened, its entities replaced.
    void makeText(const STextRange& range, core::stringw& out) const;
    // The text made of the range, made now unless `made` says it was.
    const core::stringw& madeText(const STextRange& range, bool& made, core::stringw& text) const;
    // As madeText for a text not yet made, out of the getters' way.
    [[gnu::noinline]] const core::stringw& madeTextAside(const STextRange& range, bool& made,
                                                         core::stringw& text) const;
    // The text from begin to end with the entities of the table replaced;
    // firstAmp is its first '&'.
    template <typename C>
    void replaceEntities(const C* begin, const C* end, const C* firstAmp, core::stringw& out) const;
    // Whether the range holds exactly the characters of the text.
    bool rangeEquals(const STextRange& range, const core::stringw& text) const;
    // The index of the first attribute of that name; m_attributeCount when none.
    u32 findAttribute(const core::stringw& name) const;
    const core::stringw& attributeName(u32 index) const;
    const core::stringw& attributeValue(u32 index) const;
    SAttributeSlot& nextAttributeSlot();

    template <typename C>
    const C* position() const
    {
        return static_cast<const C*>(m_position);
    }
    template <typename C>
    const C* textEnd() const
    {
        return static_cast<const C*>(m_textEnd);
    }

    std::unique_ptr<c16[]> m_textBuffer;
    // Into m_textBuffer: 8-bit characters when m_narrowText, else 16-bit ones.
    const void* m_position = nullptr;
    const void* m_textEnd = nullptr;
    bool m_narrowText = false;
    XmlNodeType m_nodeType = EXN_NONE;
    STextRange m_nodeText;
    mutable core::stringw m_nodeName;
    mutable bool m_nodeNameMade = true;
    bool m_isEmptyElement = false;
    // Slots are reused from element to element; the first m_attributeCount
    // hold the attributes of the last element.
    mutable core::array<SAttributeSlot> m_attributes;
    u32 m_attributeCount = 0;

    core::stringw m_fileName;
    bool m_reportTrouble = true;
    bool m_hadTrouble = false;
    bool m_reportedCut = false;
    bool m_reportedMismatch = false;
    bool m_damaged = false;
    // The elements opened and not yet closed: where each name lies in the
    // text, and its length.
    std::vector<std::pair<const void*, u32>> m_openElements;
    mutable std::u16string m_scratch;
};

// The entity table every reader shares; entries are only ever added, so its
// size tells its state.
const core::array<core::stringw>& getXmlEntityTable();
void addXmlEntity(const core::stringw& entry);

// An attribute's value as the readers turn it into a 64-bit integer.
s64 parseXmlInt64(const c16* text);
} // namespace ketra::io
