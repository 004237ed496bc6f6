/*
 * Worker threads read a list of image files into memory and decode them, so that take can hand out
 * finished pictures by file name. The first thread builds the entry list in collect and publishes
 * it under m_mutex; the others wait for that list, and then all of them decode. An entry goes from
 * claimed to done to taken, with each of these flags set while the mutex is held and m_changed
 * waking those who wait. start has to run before take can give anything, and the destructor joins
 * the workers before the entries go.
 */
#include "engine/content/ImagePreloader.h"

#include "engine/core/ContentRef.h"
#include "engine/core/Logger.h"
#include "engine/core/Thread.h"
#include "engine/io/BufferFile.h"
#include "engine/io/FileSystem.h"
#include "engine/io/PathUtil.h"
#include "engine/core/XmlReader.h"
#include "engine/io/ReadFile.h"
#include "engine/platform/LargePageHeap.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"

namespace ketra::content
{
namespace
{
// Larger files are left to their load.
constexpr s32 kLargestFile = 256 * 1024 * 1024;
} // namespace

CImagePreloader::CImagePreloader(FileSystemMaker makeFileSystem, NameCollector collectNames,
                                 video::CImageCodecManager* codecs, u32 threads, NameCollector collectLaterNames)
    : m_makeFileSystem(std::move(makeFileSystem)), m_collectNames(std::move(collectNames)),
      m_collectLaterNames(std::move(collectLaterNames)), m_codecs(codecs), m_threadCount(threads > 0 ? threads : 1)
{
}

CImagePreloader::~CImagePreloader()
{
    // Workers end after the picture they decode; the rest is not wanted.
    {
        // Set under the mutex, so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    // The join has to come before the entries are cleared: a worker uses a pointer into m_entries
    // while it decodes without the lock.
    for (u32 i = 0; i < m_threads.size(); ++i)
        m_threads[i]->join();
    m_threads.clear();
    m_entries.clear();
}

bool CImagePreloader::start()
{
    if (!m_threads.empty() || !m_codecs)
        return false;
    for (u32 i = 0; i < m_threadCount; ++i)
    {
        auto thread = core::adopt(
            new core::CThread(i == 0 ? &CImagePreloader::runCollector : &CImagePreloader::runDecoder, this));
        // If the second of four threads fails to start, the collector alone does all the work. If
        // the first fails, no decoder is left waiting for a list.
        if (!thread->start())
            break;
        m_threads.push_back(thread);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = !m_threads.empty();
    return m_started;
}

u32 CImagePreloader::runCollector(void* argument)
{
    auto* self = static_cast<CImagePreloader*>(argument);
    CLogger::setQuietOnThisThread(true);
    self->collect();
    self->decodeEntries();
    return 0;
}

u32 CImagePreloader::runDecoder(void* argument)
{
    auto* self = static_cast<CImagePreloader*>(argument);
    CLogger::setQuietOnThisThread(true);
    {
        std::unique_lock<std::mutex> lock(self->m_mutex);
        // With m_entries still empty, decodeEntries would find nothing unclaimed and this worker
        // would end at once. The wait does not look at m_closing, so it relies on collect setting
        // m_collected even when no file was read.
        self->m_changed.wait(lock, [self] { return self->m_collected; });
    }
    self->decodeEntries();
    return 0;
}

// Builds the list in a local vector without the lock, then moves it into m_entries in one step.
// After that the vector does not grow, which keeps the pointers from claimNextEntry valid.
void CImagePreloader::collect()
{
    std::vector<SEntry> entries;
    {
        const auto files = core::adopt(m_makeFileSystem ? m_makeFileSystem() : nullptr);
        core::array<core::stringw> names;
        if (files && m_collectNames)
            m_collectNames(files.get(), names);
        // Names from this index on are later ones: with 3 first names, indexes 0 to 2 may be
        // decoded right away.
        const u32 firstCount = names.size();
        if (files && m_collectLaterNames)
            m_collectLaterNames(files.get(), names);
        for (u32 i = 0; files && i < names.size(); ++i)
        {
            const auto file = core::adopt(files->createAndOpenFile(names[i]));
            if (!file)
                continue;
            const s32 size = file->getSize();
            if (size <= 0 || size > kLargestFile)
                continue;
            SEntry entry;
            entry.fileName = file->getFileName();
            entry.later = i >= firstCount;
            bool known = false;
            // Compared by the name the opened file gives, as in take. The earlier entry stays, so
            // a picture in both lists counts as a first one.
            for (const SEntry& earlier : entries)
                known = known || earlier.fileName == entry.fileName;
            if (known)
                continue;
            entry.bytes.resize(static_cast<size_t>(size));
            if (file->read(entry.bytes.data(), static_cast<u32>(size)) != size)
                continue;
            entries.push_back(std::move(entry));
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries = std::move(entries);
        m_collected = true;
    }
    m_changed.notify_all();
}

// Scans from the front, so pictures are begun in list order, apart from later ones still held
// back. Marking the entry under the caller's lock keeps two workers from getting the same one.
CImagePreloader::SEntry* CImagePreloader::claimNextEntry()
{
    if (m_closing)
        return nullptr;
    for (SEntry& candidate : m_entries)
    {
        if (!candidate.claimed && (!candidate.later || m_laterReleased))
        {
            candidate.claimed = true;
            return &candidate;
        }
    }
    return nullptr;
}

void CImagePreloader::decodeEntries()
{
    // A decoded picture is a large block: on pages the system may make
    // large, it costs a few page faults instead of one for each 4 KB.
    platform::prepareThreadHeapForLargeBlocks();
    for (;;)
    {
        SEntry* entry = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // A worker with nothing to do but the later pictures waits for
            // them (or for a take that wants one of them).
            m_changed.wait(lock, [this, &entry] {
                // The condition does the claiming itself, so finding an entry and marking it
                // happen under one hold of the lock. A wait that ends with a null entry tells the
                // worker to leave.
                entry = claimNextEntry();
                if (entry || m_laterReleased || m_closing)
                    return true;
                for (const SEntry& candidate : m_entries)
                    if (!candidate.claimed)
                        return false;
                return true;
            });
        }
        if (!entry)
            return;
        // The entry's bytes and name are this worker's until it is done.
        core::ref_ptr<video::CImageBuffer> image;
        {
            const auto file = core::adopt(new io::CBufferFile(
                entry->bytes.data(), static_cast<s32>(entry->bytes.size()), entry->fileName, false));
            image = core::adopt(m_codecs->readImageFileKept(file.get(), SContentRef()));
        }
        {
            // Moved, not copied: the count is only ever touched on the main thread.
            std::lock_guard<std::mutex> lock(m_mutex);
            entry->image = std::move(image);
            // Set also when no image came out, or a take waiting for this entry would not return.
            entry->done = true;
            // The swap gives the file's memory back; clear would keep the vector's capacity.
            std::vector<u8>().swap(entry->bytes);
        }
        m_changed.notify_all();
    }
}

video::CImageBuffer* CImagePreloader::take(const core::stringw& fileName)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Without workers m_collected would not be set, so the wait below must not be reached.
    if (!m_started)
        return nullptr;
    m_changed.wait(lock, [this] { return m_collected; });
    for (SEntry& entry : m_entries)
    {
        if (entry.taken || entry.fileName != fileName)
            continue;
        if (entry.later && !entry.claimed)
        {
            // Wanted before its turn: a worker decodes it now.
            entry.later = false;
            m_changed.notify_all();
        }
        m_changed.wait(lock, [&entry] { return entry.done; });
        entry.taken = true;
        return entry.image.release(); // the caller's reference
    }
    return nullptr;
}

void CImagePreloader::collectImageFiles(io::IFileSystem* files, const core::stringw& xmlPath,
                                        core::array<core::stringw>& names)
{
    const auto file = core::adopt(files ? files->createAndOpenFile(xmlPath) : nullptr);
    collectImageFiles(files, file.get(), names);
}

void CImagePreloader::collectImageFiles(io::IFileSystem* files, io::IReadFile* file, core::array<core::stringw>& names)
{
    const auto reader = core::adopt(files && file ? files->createXMLReader(file) : nullptr);
    if (!reader)
        return;
    static const c16* const kExtensions[] = {u".png", u".jpg", u".jpeg", u".kimg", u".jpga"};
    const core::stringw valueName(u"Value");
    while (reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        core::stringw value = reader->getAttributeValue(valueName);
        if (value.empty() || value.findFirst(u'#') >= 0)
            continue;
        core::stringw lower = value;
        lower.make_lower();
        for (const c16* extension : kExtensions)
        {
            const core::stringw ending(extension);
            // The ending is compared in lower case while the name keeps its own: "Hero.PNG" has 8
            // characters, and the 4 from index 4 match ".png". A value that is just ".png" is
            // passed over.
            if (lower.size() > ending.size() &&
                lower.subString(lower.size() - ending.size(), static_cast<s32>(ending.size())) == ending)
            {
                // Each picture once: a scene names many pictures more than
                // once, and a document that ends in text reports its last
                // element a second time.
                const core::stringw name = core::resolvePath(file->getFileName(), value);
                if (names.linear_search(name) < 0)
                    names.push_back(name);
                break;
            }
        }
    }
}

void CImagePreloader::decodeLaterPictures()
{
    {
        // May be called before the list is ready: the flag stays set, and workers see it when they
        // next look for an entry.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_laterReleased)
            return;
        m_laterReleased = true;
    }
    m_changed.notify_all();
}

u32 CImagePreloader::getDecodedCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    u32 count = 0;
    for (const SEntry& entry : m_entries)
        if (entry.done)
            ++count;
    return count;
}

u32 CImagePreloader::getWaitingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    u32 count = 0;
    // Entries not begun count too, while one that is done without an image has nothing to hand out
    // and does not. Of 5 entries with 1 taken and 1 failed, 3 are waiting.
    for (const SEntry& entry : m_entries)
        if (!entry.taken && (!entry.done || entry.image))
            ++count;
    return count;
}
} // namespace ketra::content
