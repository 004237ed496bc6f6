#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/ContentRef.h"
#include "engine/core/KeptByBytes.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/video/ColorFormat.h"

namespace ketra::video
{
class CImageBuffer;

// Pictures decoded from image files, kept by the files' whole bytes: a
// program that loads the same picture file again (a game started anew, a
// level opened after another) gets its pixels without decoding them again.
//
// An entry is found only for exactly the bytes it was decoded from, read
// under a name of the same extension (which chooses the reader), so a file
// changed on disk or in an archive is decoded afresh whatever its name,
// size or time say.  Only clean decodes are kept: one that failed or said
// anything (a log line, a library warning) is decoded and reported again
// each time.  The pixels are handed out shared and each image copies them
// before its first change, so no holder sees another's writes.
//
// The kept pixels and bytes stay under a limit: the entry used longest ago
// goes first.  Safe from several threads.
class CImageDecodeCache
{
public:
    explicit CImageDecodeCache(size_t limitBytes);
    ~CImageDecodeCache();
    CImageDecodeCache(const CImageDecodeCache&) = delete;
    CImageDecodeCache& operator=(const CImageDecodeCache&) = delete;

    // A new image (one reference, the caller's) over the pixels decoded
    // before from these bytes under a name of this extension (lower case),
    // or null.
    CImageBuffer* find(const core::stringw& extension, const std::vector<u8>& bytes,
                       const content::SContentRef& ref);
    // Keeps the image's pixels for these bytes; the image reads them shared
    // from now on.  Nothing is kept over the limit.
    void keep(const core::stringw& extension, std::vector<u8> bytes, CImageBuffer* image);

    // Lets every entry go (images handed out keep their pixels).
    void clear();
    // A lower limit lets the entries used longest ago go at once.
    void setLimit(size_t limitBytes);
    size_t getLimit() const;
    // Bytes held: the pixels and the file bytes of every entry.
    size_t getKeptBytes() const;
    u32 getEntryCount() const;

private:
    struct SEntry
    {
        core::stringw extension;
        std::vector<u8> bytes;
        std::shared_ptr<const u8[]> pixels;
        EColorFormat format = ECF_A8R8G8B8;
        core::dimension2di size;
        bool tag = false;
        size_t cost = 0;
        u64 hash = 0;
    };

    static u64 hashBytes(const std::vector<u8>& bytes);
    SEntry* findEntry(u64 hash, const core::stringw& extension, const std::vector<u8>& bytes, bool touch);

    mutable std::mutex m_mutex;
    core::TKeptByBytes<SEntry> m_kept;
};
} // namespace ketra::video
