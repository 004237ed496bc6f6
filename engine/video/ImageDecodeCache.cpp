/*
 * Keeps decoded pictures and hands them out again for identical file bytes. Both find and keep
 * hash the bytes, then take the mutex and search through findEntry, which confirms a match on the
 * full contents. Pixels are held by shared pointer, so an entry and the images made from it can
 * read one buffer.
 */
#include "engine/video/ImageDecodeCache.h"

#include <cstring>

#include "engine/video/ImageBuffer.h"

namespace ketra::video
{
CImageDecodeCache::CImageDecodeCache(size_t limitBytes) : m_kept(limitBytes) {}

CImageDecodeCache::~CImageDecodeCache() = default;

u64 CImageDecodeCache::hashBytes(const std::vector<u8>& bytes)
{
    // The length goes into the seed along with the content. Equal hashes still don't prove equal
    // bytes, which is why findEntry compares them.
    return core::hashKeptBytes(bytes.data(), bytes.size(), 14695981039346656037ull ^ bytes.size());
}

CImageDecodeCache::SEntry* CImageDecodeCache::findEntry(u64 hash, const core::stringw& extension,
                                                        const std::vector<u8>& bytes, bool touch)
{
    return m_kept.find(
        hash,
        [&](const SEntry& entry) {
            // The size test must precede memcmp, which reads bytes.size() bytes from both sides.
            // Empty input skips memcmp because data() may then be null.
            return entry.extension == extension && entry.bytes.size() == bytes.size() &&
                   (bytes.empty() || std::memcmp(entry.bytes.data(), bytes.data(), bytes.size()) == 0);
        },
        touch);
}

CImageBuffer* CImageDecodeCache::find(const core::stringw& extension, const std::vector<u8>& bytes,
                                      const content::SContentRef& ref)
{
    // Hashed before locking, since it reads nothing shared and may take long for a big file.
    const u64 hash = hashBytes(bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    const SEntry* found = findEntry(hash, extension, bytes, true);
    if (!found)
        return nullptr;
    // Built while the lock is held, because the entry could be dropped by another thread once it
    // is released.
    auto* image = new CImageBuffer(ref, found->format, found->size, found->pixels);
    image->setTag(found->tag);
    return image;
}

void CImageDecodeCache::keep(const core::stringw& extension, std::vector<u8> bytes, CImageBuffer* image)
{
    if (!image)
        return;
    const size_t cost = bytes.size() + image->getImageDataSizeInBytes();
    const u64 hash = hashBytes(bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested before sharePixels, so an image that is refused is not switched to shared pixels, and
    // before bytes is moved away below.
    if (!m_kept.fits(cost) || findEntry(hash, extension, bytes, false))
        return;
    std::shared_ptr<const u8[]> pixels = image->sharePixels();
    if (!pixels)
        return;
    SEntry entry;
    entry.extension = extension;
    entry.bytes = std::move(bytes);
    entry.pixels = std::move(pixels);
    entry.format = image->getColorFormat();
    entry.size = image->getDimension();
    entry.tag = image->getTag();
    entry.cost = cost;
    entry.hash = hash;
    m_kept.add(std::move(entry));
}

void CImageDecodeCache::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kept.clear();
}

void CImageDecodeCache::setLimit(size_t limitBytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kept.setLimit(limitBytes);
}

size_t CImageDecodeCache::getLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept.getLimit();
}

size_t CImageDecodeCache::getKeptBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept.getKeptBytes();
}

u32 CImageDecodeCache::getEntryCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept.getEntryCount();
}
} // namespace ketra::video
