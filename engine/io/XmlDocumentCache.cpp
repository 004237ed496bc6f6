/*
 * Gives out XML readers, replaying recorded nodes when the same bytes were read before with the
 * same entity count. createReader takes the rest of the file and looks it up; on a miss a text
 * reader runs to the end while each of its states is recorded, and the record is kept for the next
 * caller. Empty input and documents that gave trouble go to a plain text reader. The kept set is
 * guarded by one mutex, while the documents are shared as const, so a replay outlives the removal
 * of its document from the set.
 */
#include "engine/io/XmlDocumentCache.h"

#include <cstring>
#include <list>
#include <string>
#include <string_view>

#include "engine/core/NumberText.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/io/BufferFile.h"
#include "engine/io/ReadFile.h"
#include "engine/io/XmlTextReader.h"

namespace ketra::io
{
namespace
{
// The data sets' XML files come to a few megabytes; their nodes to a few
// times that.
constexpr size_t kKeptDocumentsLimit = size_t(64) << 20;
} // namespace

// What the text reader reported for one document, read by read.  The
// header names it for the whole program, so the records it holds are its
// own members rather than types of this file alone.
struct SXmlDocument
{
    // The reader's whole state after one read: a text node keeps the
    // attributes and the empty flag of the element before it, as the text
    // reader does.
    struct SNodeRecord
    {
        XmlNodeType type = EXN_NONE;
        bool emptyElement = false;
        u32 name = 0; // into the texts
        // Start of this node's run in the attributes list; nodes that carry the same attributes
        // share one run.
        u32 firstAttribute = 0;
        u32 attributeCount = 0;
    };

    struct SAttributeRecord
    {
        u32 name = 0;
        u32 value = 0;
    };

    // The bytes the document was read from, under the file's name.
    std::vector<u8> bytes;
    core::stringw fileName;
    // Each distinct text once; the first is the empty text.
    std::vector<core::stringw> texts;
    // One record for each successful read, in reading order.
    std::vector<SNodeRecord> nodes;
    std::vector<SAttributeRecord> attributes;
    // Size of the entity table when the document was read. It is part of the key, and a replay
    // checks it before each node.
    u32 entityCount = 0;

    // An estimate in bytes, weighed against the cache's limit. It walks all texts, so keep works
    // it out once and stores it.
    size_t cost() const
    {
        size_t total = sizeof(SXmlDocument) + bytes.size() + nodes.size() * sizeof(SNodeRecord) +
                       attributes.size() * sizeof(SAttributeRecord);
        // The extra unit is for the closing zero: a text of 5 units counts as 6, plus the string
        // object.
        for (const core::stringw& text : texts)
            total += sizeof(core::stringw) + (text.size() + 1) * sizeof(c16);
        return total;
    }
};

namespace
{
using SNodeRecord = SXmlDocument::SNodeRecord;
using SAttributeRecord = SXmlDocument::SAttributeRecord;

// Reads the document through a text reader that notes instead of logging;
// null when it noted anything (the caller then reads it the usual way, so
// that the line comes where it always came).
std::shared_ptr<SXmlDocument> recordDocument(std::vector<u8> bytes, const core::stringw& fileName,
                                             u32 entityCount)
{
    auto document = std::make_shared<SXmlDocument>();
    document->bytes = std::move(bytes);
    document->fileName = fileName;
    document->entityCount = entityCount;
    // The pointer is taken from the document's own vector, so the bytes must have been moved in
    // before this.
    const auto file = core::adopt(new CBufferFile(document->bytes.data(), static_cast<s32>(document->bytes.size()),
                                                  fileName, false));
    const auto reader = core::adopt(new CXmlTextReader(file.get(), false));

    std::unordered_map<std::u16string_view, u32> textIds;
    // Each distinct text is held once, where it does not move while the
    // document is read; the views of the index look at those characters.
    std::list<core::stringw> stable;
    // Turns a text into its index in the final texts list, adding it when it is new. Names and
    // values go through the same index, so a word used as both is held once.
    auto intern = [&](const core::stringw& text) -> u32 {
        if (text.empty())
            return 0;
        const std::u16string_view view(text.c_str(), text.size());
        const auto found = textIds.find(view);
        if (found != textIds.end())
            return found->second;
        stable.push_back(text);
        // Taken after the push, so the first text gets 1; 0 stays with the empty text.
        const u32 id = static_cast<u32>(stable.size());
        // The view must look at the copy in the list, as the caller's text may change with the
        // next read.
        textIds.emplace(std::u16string_view(stable.back().c_str(), stable.back().size()), id);
        return id;
    };

    SNodeRecord previous;
    while (reader->read())
    {
        SNodeRecord node;
        node.type = reader->getNodeType();
        node.emptyElement = reader->isEmptyElement();
        node.name = intern(reader->getNodeName());
        const u32 count = reader->getAttributeCount();
        // A node that is not an element still shows the attributes of the element before it, so it
        // points at the same run. After an element with 2 attributes at 5, its text node also
        // records 5 and 2, and nothing is added to the list.
        if (node.type != EXN_ELEMENT && count == previous.attributeCount)
        {
            node.firstAttribute = previous.firstAttribute;
            node.attributeCount = previous.attributeCount;
        }
        else
        {
            // Taken before the loop below appends, so it is the index of this node's first
            // attribute.
            node.firstAttribute = static_cast<u32>(document->attributes.size());
            node.attributeCount = count;
            for (u32 i = 0; i < count; ++i)
                document->attributes.push_back(
                    {intern(reader->getAttributeName(i)), intern(reader->getAttributeValue(i))});
        }
        document->nodes.push_back(node);
        previous = node;
    }
    // Asked only after the last read, since trouble may come at any node; the whole record is then
    // dropped.
    if (reader->hadTrouble())
        return nullptr;
    document->texts.reserve(stable.size() + 1);
    document->texts.emplace_back(); // the empty text
    // Same order as the ids were given, behind the empty text, so each id is now an index into
    // texts. Moving the strings out ends the use of the views in textIds; nothing may be looked up
    // there after this.
    for (core::stringw& text : stable)
        document->texts.push_back(std::move(text));
    return document;
}

// Replays a kept document.  Should the entity table grow while it is read,
// the rest is read by a text reader over the same bytes brought to the same
// node, so that later references decode as a text reader would decode them.
class CXmlDocumentReader : public IXmlReader
{
public:
    explicit CXmlDocumentReader(std::shared_ptr<const SXmlDocument> document) : m_document(std::move(document)) {}

    // Steps to the next record. The entity check comes first, so a change made between two reads
    // takes effect from the very next node. Once a text reader has taken over it stays in charge,
    // and every getter asks it first.
    bool read() override
    {
        if (!m_textReader && getXmlEntityTable().size() != m_document->entityCount)
            switchToTextReader();
        if (m_textReader)
            return m_textReader->read();
        // At the end m_node stays on the last record, so the getters go on answering for that
        // node.
        if (m_next >= m_document->nodes.size())
            return false;
        m_node = &m_document->nodes[m_next++];
        return true;
    }

    // A kept document was read whole.
    bool isDamaged() const override { return m_textReader && m_textReader->isDamaged(); }

    bool isEmptyElement() const override
    {
        return m_textReader ? m_textReader->isEmptyElement() : m_node && m_node->emptyElement;
    }
    XmlNodeType getNodeType() const override
    {
        return m_textReader ? m_textReader->getNodeType() : (m_node ? m_node->type : EXN_NONE);
    }
    const core::stringw& getNodeName() const override
    {
        return m_textReader ? m_textReader->getNodeName() : text(m_node ? m_node->name : 0);
    }
    const core::stringw& getNodeData() const override
    {
        // The records hold a single text for each node, which serves as its name and as its data.
        return m_textReader ? m_textReader->getNodeData() : getNodeName();
    }

    u32 getAttributeCount() const override
    {
        return m_textReader ? m_textReader->getAttributeCount() : (m_node ? m_node->attributeCount : 0);
    }
    const core::stringw& getAttributeName(u32 index) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeName(index);
        const SAttributeRecord* attribute = attributeAt(index);
        return attribute ? text(attribute->name) : core::emptyStringW();
    }
    const core::stringw& getAttributeValue(const core::stringw& name) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeValue(name);
        const SAttributeRecord* attribute = attributeNamed(name);
        return attribute ? text(attribute->value) : core::emptyStringW();
    }
    const core::stringw& getAttributeValue(u32 index) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeValue(index);
        const SAttributeRecord* attribute = attributeAt(index);
        return attribute ? text(attribute->value) : core::emptyStringW();
    }
    s32 getAttributeValueAsInt(u32 index, s32 defaultValue) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeValueAsInt(index, defaultValue);
        const SAttributeRecord* attribute = attributeAt(index);
        // The default stands in only for a missing attribute; one that is present but empty still
        // goes to the parser.
        return attribute ? core::parseIntW(text(attribute->value).c_str()) : defaultValue;
    }
    s32 getAttributeValueAsInt(const core::stringw& name, s32 defaultValue) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeValueAsInt(name, defaultValue);
        const SAttributeRecord* attribute = attributeNamed(name);
        return attribute ? core::parseIntW(text(attribute->value).c_str()) : defaultValue;
    }
    s64 getAttributeValueAsInt64(u32 index, s32 defaultValue) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeValueAsInt64(index, defaultValue);
        const SAttributeRecord* attribute = attributeAt(index);
        return attribute ? parseXmlInt64(text(attribute->value).c_str()) : static_cast<s64>(defaultValue);
    }
    s64 getAttributeValueAsInt64(const core::stringw& name, s32 defaultValue) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeValueAsInt64(name, defaultValue);
        const SAttributeRecord* attribute = attributeNamed(name);
        return attribute ? parseXmlInt64(text(attribute->value).c_str()) : static_cast<s64>(defaultValue);
    }
    f32 getAttributeValueAsFloat(u32 index, f32 defaultValue) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeValueAsFloat(index, defaultValue);
        const SAttributeRecord* attribute = attributeAt(index);
        return attribute ? core::parseFloatW(text(attribute->value).c_str()) : defaultValue;
    }
    f32 getAttributeValueAsFloat(const core::stringw& name, f32 defaultValue) const override
    {
        if (m_textReader)
            return m_textReader->getAttributeValueAsFloat(name, defaultValue);
        const SAttributeRecord* attribute = attributeNamed(name);
        return attribute ? core::parseFloatW(text(attribute->value).c_str()) : defaultValue;
    }

    const core::array<core::stringw>& getEntityTable() const override { return getXmlEntityTable(); }
    // If this makes the table longer, the next read() sees another size than the recorded one and
    // switches to a text reader.
    void addEntity(const core::stringw& entry) override { addXmlEntity(entry); }

private:
    // The reference points into the document, which never changes and which this reader holds, so
    // it stays valid after later reads.
    const core::stringw& text(u32 id) const { return m_document->texts[id]; }

    // Null before the first read and for an index past the node's own run. With a run of 2
    // starting at 5, index 1 gives entry 6, and index 2 gives null rather than the next node's
    // attribute.
    const SAttributeRecord* attributeAt(u32 index) const
    {
        if (!m_node || index >= m_node->attributeCount)
            return nullptr;
        return &m_document->attributes[m_node->firstAttribute + index];
    }

    // Goes through the run in document order, so the first of two equal names wins. An empty name
    // finds nothing.
    const SAttributeRecord* attributeNamed(const core::stringw& name) const
    {
        if (!m_node || name.empty())
            return nullptr;
        for (u32 i = 0; i < m_node->attributeCount; ++i)
        {
            const SAttributeRecord& attribute = m_document->attributes[m_node->firstAttribute + i];
            if (text(attribute.name) == name)
                return &attribute;
        }
        return nullptr;
    }

    // Builds a text reader over the same bytes and brings it to the node the caller stands on. It
    // is called from read() before m_next moves, so the read that follows gives the node after
    // that.
    void switchToTextReader()
    {
        const auto file = core::adopt(new CBufferFile(const_cast<u8*>(m_document->bytes.data()),
                                                      static_cast<s32>(m_document->bytes.size()),
                                                      m_document->fileName, false));
        m_textReader = core::adopt(new CXmlTextReader(file.get()));
        // m_next counts the nodes already handed out: after three reads it is 3, and three reads
        // here end on the third node.
        for (size_t i = 0; i < m_next; ++i)
            m_textReader->read();
    }

    std::shared_ptr<const SXmlDocument> m_document;
    // Points into the document's nodes; null until the first read.
    const SNodeRecord* m_node = nullptr;
    size_t m_next = 0;
    core::ref_ptr<CXmlTextReader> m_textReader;
};
} // namespace

CXmlDocumentCache::CXmlDocumentCache(size_t limitBytes) : m_kept(limitBytes) {}

CXmlDocumentCache::~CXmlDocumentCache() = default;

CXmlDocumentCache& CXmlDocumentCache::shared()
{
    // Made on the first call; the language lets only one thread build it while others wait.
    static CXmlDocumentCache cache(kKeptDocumentsLimit);
    return cache;
}

u64 CXmlDocumentCache::hashBytes(const std::vector<u8>& bytes, u32 entityCount)
{
    // The length and the entity count go into the starting value, so equal bytes under another
    // table size start from a different one. The multiplication binds tighter than ^, so the count
    // is mixed in last.
    return core::hashKeptBytes(bytes.data(), bytes.size(),
                               (14695981039346656037ull ^ bytes.size()) * 1099511628211ull ^ entityCount);
}

// The caller must hold the mutex, and may use the returned pointer only while holding it. The hash
// merely narrows the search; the comparison below decides.
CXmlDocumentCache::SEntry* CXmlDocumentCache::findEntry(u64 hash, const std::vector<u8>& bytes, u32 entityCount,
                                                        bool touch)
{
    return m_kept.find(
        hash,
        [&](const SEntry& entry) {
            const std::vector<u8>& kept = entry.document->bytes;
            return entry.entityCount == entityCount && kept.size() == bytes.size() &&
                   (bytes.empty() || std::memcmp(kept.data(), bytes.data(), bytes.size()) == 0);
        },
        touch);
}

std::shared_ptr<const SXmlDocument> CXmlDocumentCache::find(const std::vector<u8>& bytes, u32 entityCount)
{
    // Hashing reads every byte, so it is done before taking the lock.
    const u64 hash = hashBytes(bytes, entityCount);
    std::lock_guard<std::mutex> lock(m_mutex);
    const SEntry* found = findEntry(hash, bytes, entityCount, true);
    // The shared pointer is copied while the lock is still held; after that the entry may go
    // without harming the caller.
    return found ? found->document : nullptr;
}

void CXmlDocumentCache::keep(std::shared_ptr<const SXmlDocument> document)
{
    // Cost and hash are worked out before the lock, and before the document is moved into the
    // entry.
    const size_t cost = document->cost();
    const u64 hash = hashBytes(document->bytes, document->entityCount);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Two threads may miss on the same bytes and both record them; the second finds the first's
    // entry here and adds nothing. Its own reader goes on with its own copy. The lookup passes
    // touch as false, since it is not a use of the document.
    if (!m_kept.fits(cost) || findEntry(hash, document->bytes, document->entityCount, false))
        return;
    SEntry entry;
    entry.entityCount = document->entityCount;
    entry.document = std::move(document);
    entry.cost = cost;
    entry.hash = hash;
    m_kept.add(std::move(entry));
}

IXmlReader* CXmlDocumentCache::createReader(IReadFile* file)
{
    if (!file)
        return nullptr;
    // The rest of the file from where it stands, as the text reader takes it.
    const s32 size = file->getSize();
    if (size <= 0)
        return new CXmlTextReader(file);
    std::vector<u8> bytes(static_cast<size_t>(size));
    const s32 got = file->read(bytes.data(), static_cast<u32>(size));
    // The size is that of the whole file, but reading starts at its position: a file of 100 bytes
    // standing at 40 gives 60. The rest is cut off so that it enters neither the hash nor the
    // comparison. A failed read leaves no bytes.
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // Taken once, so that the lookup and the new record use the same count.
    const u32 entityCount = getXmlEntityTable().size();
    if (auto document = find(bytes, entityCount))
        return new CXmlDocumentReader(std::move(document));

    const core::stringw& fileName = file->getFileName();
    if (!bytes.empty())
    {
        // The bytes are passed as a copy, because they are needed again below when the recording
        // gives null.
        if (auto document = recordDocument(bytes, fileName, entityCount))
        {
            std::shared_ptr<const SXmlDocument> kept = std::move(document);
            // The cache may decline it, for instance when it is too large for the limit; the
            // reader returned next works either way, as it holds the document itself.
            keep(kept);
            return new CXmlDocumentReader(std::move(kept));
        }
    }
    // Read (and reported) the usual way from the bytes read.
    const auto copy =
        core::adopt(new CBufferFile(bytes.data(), static_cast<s32>(bytes.size()), fileName, false));
    return new CXmlTextReader(copy.get());
}

// Readers in the middle of a replay hold their documents and are not disturbed.
void CXmlDocumentCache::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kept.clear();
}

void CXmlDocumentCache::setLimit(size_t limitBytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kept.setLimit(limitBytes);
}

size_t CXmlDocumentCache::getKeptBytes() const
{
    // Even a plain look needs the lock, as another thread may be adding or dropping entries.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept.getKeptBytes();
}

u32 CXmlDocumentCache::getEntryCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept.getEntryCount();
}
} // namespace ketra::io
