#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"

namespace ketra::core
{
class CThread;
}
namespace ketra::io
{
class IFileSystem;
class IReadFile;
}
namespace ketra::video
{
class CImageBuffer;
class CImageCodecManager;
} // namespace ketra::video

namespace ketra::content
{
// Decodes image files on worker threads before anything asks for them, so
// that the pictures a program shows first are ready sooner, for instance
// while its window and video driver are being made.
//
// The workers read through a file system of their own, made by the given
// function with the same folders and archives the program mounts, and
// decode with the engine's image codecs: the pixels are those a load of the
// file would give.  A content manager given the preloader takes a picture
// from it instead of decoding a file of the same name again.  The workers
// log nothing: a file they cannot read or decode is simply not preloaded,
// and its load then reads it and reports it as usual.
class CImagePreloader : public IReferenceCounted
{
public:
    // A new file system with the program's folders and archives mounted;
    // the caller owns the reference.  Called on a worker thread.
    using FileSystemMaker = std::function<io::IFileSystem*()>;
    // Adds the names of the image files to decode, in the order they are
    // wanted, reading what it needs through the given file system.  Called
    // on a worker thread.
    using NameCollector = std::function<void(io::IFileSystem* files, core::array<core::stringw>& names)>;

    // Up to `threads` workers (at least one) decode at once.  The pictures
    // of `collectLaterNames` (which runs after `collectNames`) are decoded
    // only once decodeLaterPictures is called, so that they do not take
    // the processor from the first frame; one taken before is decoded then.
    CImagePreloader(FileSystemMaker makeFileSystem, NameCollector collectNames, video::CImageCodecManager* codecs,
                    u32 threads, NameCollector collectLaterNames = {});
    // Waits for the workers to finish the pictures they decode; pictures
    // not taken are released, and those not begun are not decoded.
    ~CImagePreloader() override;
    CImagePreloader(const CImagePreloader&) = delete;
    CImagePreloader& operator=(const CImagePreloader&) = delete;

    // Starts the workers; false when none could be started (nothing is
    // preloaded then, and every take answers null at once).
    bool start();

    // The picture of the file opened under this name (the name an opened
    // file gives, which is what a second file system with the same mounts
    // gives too), waiting while it is being decoded.  Null when the file was
    // not among those preloaded or could not be decoded.  Each picture is
    // handed out once, with its reference passing to the caller.
    video::CImageBuffer* take(const core::stringw& fileName);

    // Lets the workers go on to the later pictures.
    void decodeLaterPictures();

    // Pictures decoded or being decoded and not taken yet.
    u32 getWaitingCount();
    // Pictures decoded so far (taken or not).
    u32 getDecodedCount();

    // Adds the image files an XML file (a scene file, say) names: the
    // "Value" attributes that end in an image file's extension, resolved
    // against the XML file's own name as its loading resolves them.  For
    // name collectors; a missing or broken file adds what was read of it.
    static void collectImageFiles(io::IFileSystem* files, const core::stringw& xmlPath,
                                  core::array<core::stringw>& names);
    // The same over a file already open (read from where it stands).
    static void collectImageFiles(io::IFileSystem* files, io::IReadFile* file, core::array<core::stringw>& names);

private:
    struct SEntry
    {
        core::stringw fileName;
        std::vector<u8> bytes;
        core::ref_ptr<video::CImageBuffer> image;
        bool later = false;   // waits for decodeLaterPictures or a take
        bool claimed = false; // a worker decodes it
        bool done = false;
        bool taken = false;
    };

    // The first worker collects the files, then every worker decodes.
    static u32 runCollector(void* argument);
    static u32 runDecoder(void* argument);
    void collect();
    void decodeEntries();
    // The next entry a worker may decode, claimed; null when none is left
    // for now.  Called with the mutex held.
    SEntry* claimNextEntry();

    FileSystemMaker m_makeFileSystem;
    NameCollector m_collectNames;
    NameCollector m_collectLaterNames;
    core::ref_ptr<video::CImageCodecManager> m_codecs;
    u32 m_threadCount;
    core::array<core::ref_ptr<core::CThread>> m_threads;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_collected = false; // the entries are all known
    bool m_laterReleased = false;
    bool m_closing = false; // the preloader is being destroyed
    std::vector<SEntry> m_entries;
};
} // namespace ketra::content
