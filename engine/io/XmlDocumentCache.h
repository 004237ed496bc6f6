#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/KeptByBytes.h"
#include "engine/core/Types.h"

namespace ketra::io
{
class IReadFile;
class IXmlReader;
struct SXmlDocument;

// XML documents read through the file system, kept by their whole bytes:
// a program that reads the same scene, atlas collection or font file again
// (a game started anew, a level opened after another) replays the nodes the
// text reader gave for those bytes instead of reading the text again.
//
// A document is found only for exactly the bytes it was read from and for
// the entity table as it was then, so a file changed on disk or in an
// archive is read afresh whatever its name, size or time say.  Only
// documents read without a word are kept: a cut one is read, and reported,
// again each time.  A kept document never changes; each reader replays it
// from its start on its own.
//
// The kept documents and their bytes stay under a limit: the one used
// longest ago goes first.  Safe from several threads.
class CXmlDocumentCache
{
public:
    explicit CXmlDocumentCache(size_t limitBytes);
    ~CXmlDocumentCache();
    CXmlDocumentCache(const CXmlDocumentCache&) = delete;
    CXmlDocumentCache& operator=(const CXmlDocumentCache&) = delete;

    // The one every file system's readers go through.
    static CXmlDocumentCache& shared();

    // A reader over the rest of the file (read now; the file is not kept)
    // that reports what a text reader over it would, node for node.
    IXmlReader* createReader(IReadFile* file);

    void clear();
    // A lower limit lets the documents used longest ago go at once.
    void setLimit(size_t limitBytes);
    // Bytes held: the file bytes and the nodes of every document.
    size_t getKeptBytes() const;
    u32 getEntryCount() const;

private:
    struct SEntry
    {
        u32 entityCount = 0;
        std::shared_ptr<const SXmlDocument> document;
        size_t cost = 0;
        u64 hash = 0;
    };

    static u64 hashBytes(const std::vector<u8>& bytes, u32 entityCount);
    SEntry* findEntry(u64 hash, const std::vector<u8>& bytes, u32 entityCount, bool touch);
    std::shared_ptr<const SXmlDocument> find(const std::vector<u8>& bytes, u32 entityCount);
    void keep(std::shared_ptr<const SXmlDocument> document);

    mutable std::mutex m_mutex;
    core::TKeptByBytes<SEntry> m_kept;
};
} // namespace ketra::io
