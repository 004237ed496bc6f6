#include "engine/video/ImageDecodeCache.h"

#include <cstring>

#include "engine/video/ImageBuffer.h"

namespace ketra::video
{
CImageDecodeCache::CImageDecodeCache(size_t limitBytes) : m_limit(limitBytes) {}

CImageDecodeCache::~CImageDecodeCache() = default;

u64 CImageDecodeCache::hashBytes(const std::vector<u8>& bytes)
{
    // FNV-1a over eight bytes at a time, then the tail: only to narrow the
    // search, the bytes themselves decide.
    u64 hash = 14695981039346656037ull ^ bytes.size();
    const u8* p = bytes.data();
    size_t left = bytes.size();
    for (; left >= 8; left -= 8, p += 8)
    {
        u64 word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    for (; left > 0; --left, ++p)
        hash = (hash ^ *p) * 1099511628211ull;
    return hash;
}

CImageDecodeCache::EntryList::iterator CImageDecodeCache::findEntry(u64 hash, const core::stringw& extension,
                                                                    const std::vector<u8>& bytes)
{
    const auto [first, last] = m_index.equal_range(hash);
    for (auto it = first; it != last; ++it)
    {
        const SEntry& entry = *it->second;
        if (entry.extension == extension && entry.bytes.size() == bytes.size() &&
            (bytes.empty() || std::memcmp(entry.bytes.data(), bytes.data(), bytes.size()) == 0))
            return it->second;
    }
    return m_entries.end();
}

CImageBuffer* CImageDecodeCache::find(const core::stringw& extension, const std::vector<u8>& bytes,
                                      const content::SContentRef& ref)
{
    const u64 hash = hashBytes(bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = findEntry(hash, extension, bytes);
    if (found == m_entries.end())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, found);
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
    if (cost > m_limit || findEntry(hash, extension, bytes) != m_entries.end())
        return;
    std::shared_ptr<const u8[]> pixels = image->sharePixels();
    if (!pixels)
        return;
    trimTo(m_limit - cost);
    SEntry entry;
    entry.extension = extension;
    entry.bytes = std::move(bytes);
    entry.pixels = std::move(pixels);
    entry.format = image->getColorFormat();
    entry.size = image->getDimension();
    entry.tag = image->getTag();
    entry.cost = cost;
    entry.hash = hash;
    m_entries.push_front(std::move(entry));
    m_index.emplace(hash, m_entries.begin());
    m_kept += cost;
}

void CImageDecodeCache::trimTo(size_t limitBytes)
{
    while (m_kept > limitBytes && !m_entries.empty())
    {
        const auto last = std::prev(m_entries.end());
        const auto [first, end] = m_index.equal_range(last->hash);
        for (auto it = first; it != end; ++it)
        {
            if (it->second == last)
            {
                m_index.erase(it);
                break;
            }
        }
        m_kept -= last->cost;
        m_entries.erase(last);
    }
}

void CImageDecodeCache::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_index.clear();
    m_entries.clear();
    m_kept = 0;
}

void CImageDecodeCache::setLimit(size_t limitBytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_limit = limitBytes;
    trimTo(m_limit);
}

size_t CImageDecodeCache::getLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_limit;
}

size_t CImageDecodeCache::getKeptBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept;
}

u32 CImageDecodeCache::getEntryCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<u32>(m_entries.size());
}
} // namespace ketra::video
