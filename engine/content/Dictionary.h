#pragma once

#include <atomic>

#include "engine/core/Map.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra
{
namespace io
{
class IXmlReader;
}

// The table of texts shown to the player, by key.  Texts handed to text
// nodes carry key references between two "%" signs; game code looks texts up
// directly and fills numbered "#p" placeholders.
class IDictionary : public IReferenceCounted
{
public:
    // The text with every "%key%" replaced by the key's text; "%%" gives one
    // "%", and an unclosed "%" drops the rest of the text.
    virtual core::stringw translateText(const core::stringw& text) const = 0;
    // The key's text; a missing key answers itself between two "%" signs.
    virtual core::stringw getText(const core::stringc& key) const = 0;
    // getText of the key with its first four "#p" / "#P" placeholders
    // replaced by the arguments in order.
    virtual core::stringw formatText(const core::stringc& key, const core::stringw& arg1,
                                     const core::stringw& arg2 = core::stringw(),
                                     const core::stringw& arg3 = core::stringw(),
                                     const core::stringw& arg4 = core::stringw()) const = 0;
    virtual void setText(const core::stringc& key, const core::stringw& text) = 0;
    // Merges the texts of a document ("Dictionary" with "s" entries, or
    // "texts" with "phrase" entries) into the table; false for a null reader.
    virtual bool load(io::IXmlReader* reader) = 0;
    virtual void clear() = 0;

    // A number that changes with every change of the texts (implementations
    // call markChanged) and that no other dictionary has had: what was read
    // of a dictionary holds while its revision stays.
    u32 getRevision() const { return m_revision; }

protected:
    void markChanged() { m_revision = nextRevision(); }

private:
    static u32 nextRevision()
    {
        static std::atomic<u32> counter{0};
        return ++counter;
    }

    u32 m_revision = nextRevision();
};

class CDictionary : public IDictionary
{
public:
    core::stringw translateText(const core::stringw& text) const override;
    core::stringw getText(const core::stringc& key) const override;
    core::stringw formatText(const core::stringc& key, const core::stringw& arg1, const core::stringw& arg2,
                             const core::stringw& arg3, const core::stringw& arg4) const override;
    void setText(const core::stringc& key, const core::stringw& text) override;
    bool load(io::IXmlReader* reader) override;
    void clear() override
    {
        m_texts.clear();
        markChanged();
    }

    u32 getTextCount() const { return m_texts.size(); }
    bool hasText(const core::stringc& key) const { return m_texts.findNode(key) != nullptr; }

    // What the last load found: the texts it read (a key read twice counts
    // twice) and whether a "Dictionary" or "texts" element was still open
    // when the document ended.
    struct SLoadResult
    {
        u32 textsRead = 0;
        bool cutShort = false;
    };
    const SLoadResult& getLastLoad() const { return m_lastLoad; }

private:
    // Each answers whether the element's closing tag was met.
    bool readEntries(io::IXmlReader* reader);
    bool readPhrases(io::IXmlReader* reader);

    core::map<core::stringc, core::stringw> m_texts;
    SLoadResult m_lastLoad;
};
} // namespace ketra
