#pragma once

#include "engine/content/ContentManager.h"
#include "engine/core/Reflection.h"
#include "engine/core/EventSystem.h"

namespace ketra
{
namespace io
{
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXmlReader;
} // namespace io
} // namespace ketra

namespace ketra::content
{
// Builds the content object of one type from an open file and writes one
// back.  Processors holding a driver follow the driver events 10 to 13
// (their category mask decides whether the processors manager passes them).
class IContentProcessor : public IEventHandler
{
    KETRA_DECLARE_EVENT_MAP()

public:
    // Order among processors when the cached content receives an event.
    virtual s32 getPriority() const { return 0; }
    virtual u32 getType() const = 0;

    // A new object with one reference, or null.  The file stays the caller's.
    virtual IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) = 0;
    virtual bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) = 0;

    // A system event for the objects the content manager caches of this type.
    virtual void onCachedContentEvent(CEvent* event, ContentCacheMap& cached) = 0;

    virtual bool onVideoDriverReleased(CEventSystemVideoDriverReleased*) { return false; }
    virtual bool onVideoDriverCreated(CEventSystemVideoDriverCreated*) { return false; }
    virtual bool onAudioDriverReleased(CEventSystemAudioDriverReleased*) { return false; }
    virtual bool onAudioDriverCreated(CEventSystemAudioDriverCreated*) { return false; }
};

// Base of the processors that read XML files: holds the file system that
// makes the readers.
class CXmlContentProcessor : public IContentProcessor
{
public:
    explicit CXmlContentProcessor(io::IFileSystem* fileSystem);
    ~CXmlContentProcessor() override;

protected:
    // A reader over the file (one reference), or null.
    io::IXmlReader* createReader(io::IReadFile* file) const;

    core::ref_ptr<io::IFileSystem> m_fileSystem;
};
} // namespace ketra::content
