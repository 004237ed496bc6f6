#pragma once

#include <memory>

#include "engine/core/Array.h"
#include "engine/core/ContentRef.h"
#include "engine/core/EventHandler.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageCodec.h"

namespace ketra::video
{
class CImageDecodeCache;

// Reads image files with the first reader that takes the file's extension,
// then with the first that recognises its content; writes with the writers
// that take the target's name.  Starts with the JPEG, ".jpga", PNG and
// ".kimg" readers and the JPEG and PNG writers.
class CImageCodecManager : public IEventHandler
{
public:
    CImageCodecManager();
    ~CImageCodecManager() override;

    // A new image with one reference, or null.  The content manager and the
    // flag are accepted for the content processors and not used.
    CImageBuffer* readImageFile(io::IReadFile* file, void* contentManager, const content::SContentRef& ref,
                                u32 flag = 0) const;

    // The same for a picture loaded as content: the whole file is read
    // first, and bytes this manager has decoded cleanly before are not
    // decoded again; the image shares the pixels kept from then (see
    // CImageDecodeCache).  A failed or warning decode is done, and
    // reported, anew each time.
    CImageBuffer* readImageFileKept(io::IReadFile* file, const content::SContentRef& ref) const;
    // The pictures kept for readImageFileKept (up to 256 MB by default).
    CImageDecodeCache& getDecodeCache() const { return *m_decoded; }

    // Quality 0..100 (0: the writer's default); no pointer means 100.
    bool writeImageFile(CImageBuffer* image, io::IWriteFile* file, const u32* quality = nullptr) const;

    // Appended and grabbed; null is ignored.  A reader added lets the kept
    // pictures go (it may read some bytes differently).
    void addImageReader(IImageFileReader* reader);
    void addImageWriter(IImageFileWriter* writer);

    u32 getReaderCount() const { return m_readers.size(); }
    u32 getWriterCount() const { return m_writers.size(); }

private:
    core::array<core::ref_ptr<IImageFileReader>> m_readers;
    core::array<core::ref_ptr<IImageFileWriter>> m_writers;
    std::unique_ptr<CImageDecodeCache> m_decoded;
};
} // namespace ketra::video
