#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/Reflection.h"
#include "engine/core/RefPtr.h"
#include "engine/core/EventSystem.h"

#include <map>
#include <memory>
#include <utility>

namespace ketra
{
namespace io
{
class IReadFile;
class IFileSystem;
} // namespace io
namespace video
{
class IVideoDriver;
class CImageBuffer;
} // namespace video
} // namespace ketra

namespace ketra::content
{
class CImagePreloader;
class IContentProcessorsManager;

// Cached objects of one content type, by content name id; the table holds a
// reference to each.
using ContentCacheMap = core::map<u32, core::ref_ptr<IContentObject>>;

// Turns a content type and a name into a content object: served from the
// cache by (type, name id) or loaded through the processor of the type,
// handed out shared, as a clone or uncached as the object's flags say.
class IContentManager : public IEventHandler
{
public:
    virtual void setCaching(bool caching) = 0;
    virtual bool isCaching() const = 0;

    // The content name is the file's own name.  The file stays the caller's.
    virtual IContentObject* getContentFromFile(u32 type, io::IReadFile* file) = 0;

    // Served from the cache or loaded: a new reference the caller owns, or
    // null.
    virtual IContentObject* createContent(u32 type, const core::stringw& name, bool resolveFromBase) = 0;

    // The old name of createContent, still used outside the engine; it
    // too hands out a new reference the caller owns.
    IContentObject* getContent(u32 type, const core::stringw& name, bool resolveFromBase)
    {
        return createContent(type, name, resolveFromBase);
    }

    // No reference added; the owner of the reference is ignored.
    virtual IContentObject* findCached(u32 type, const SContentRef& ref) const = 0;

    // The parameter means what the processor of the type makes of it.
    virtual bool saveContent(u32 type, IContentObject* object, const core::stringw& path, void* parameter) = 0;

    virtual bool addToCacheAs(const SContentRef& ref, IContentObject* object) = 0;
    virtual bool addToCache(IContentObject* object) = 0;
    virtual void removeFromCache(IContentObject* object) = 0;
    virtual void releaseUnused() = 0;
    virtual void clearCache() = 0;

    virtual void pushBaseDirectory(const core::stringw& name) = 0;
    virtual core::stringw popBaseDirectory() = 0;
    virtual core::stringw resolveFromBaseDirectory(const core::stringw& name) const = 0;
    virtual core::stringw makeRelativeToBaseDirectory(const core::stringw& name) const = 0;

    // Typed request: the type code of T, the result converted to T (an
    // object of another class than asked for gives null and is released).
    // loadContent hands out a holder; createContent the bare new reference.
    template <class T>
    core::ref_ptr<T> loadContent(const core::stringw& name, bool resolveFromBase = false);
    template <class T>
    T* createContent(const core::stringw& name, bool resolveFromBase = false);

    // The same with the type code given, for a class several codes make.
    template <class T = IContentObject>
    core::ref_ptr<T> loadContent(u32 type, const core::stringw& name, bool resolveFromBase);
};

template <class T>
core::ref_ptr<T> IContentManager::loadContent(u32 type, const core::stringw& name, bool resolveFromBase)
{
    auto object = core::adopt(createContent(type, name, resolveFromBase));
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        return nullptr; // none, or not of the asked kind: released
    (void)object.release();
    return core::adopt(typed);
}

template <class T>
core::ref_ptr<T> IContentManager::loadContent(const core::stringw& name, bool resolveFromBase)
{
    return loadContent<T>(SContentTypeOf<T>::value, name, resolveFromBase);
}

template <class T>
T* IContentManager::createContent(const core::stringw& name, bool resolveFromBase)
{
    return loadContent<T>(name, resolveFromBase).release();
}

class CContentManager : public IContentManager
{
    KETRA_DECLARE_EVENT_MAP()

public:
    // Adds a reference to each service that is given.
    CContentManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                    IContentProcessorsManager* processors);
    ~CContentManager() override;

    // Hands a system event to the cached content of every type, through
    // the processors of the types in ascending priority.
    bool routeEventDown(s32 mode, CEvent* event) override;

    void setCaching(bool caching) override { m_caching = caching; }
    bool isCaching() const override { return m_caching; }

    IContentObject* getContentFromFile(u32 type, io::IReadFile* file) override;
    using IContentManager::createContent;
    using IContentManager::loadContent;
    IContentObject* createContent(u32 type, const core::stringw& name, bool resolveFromBase) override;
    IContentObject* findCached(u32 type, const SContentRef& ref) const override;
    bool saveContent(u32 type, IContentObject* object, const core::stringw& path, void* parameter) override;

    bool addToCacheAs(const SContentRef& ref, IContentObject* object) override;
    bool addToCache(IContentObject* object) override;
    void removeFromCache(IContentObject* object) override;
    void releaseUnused() override;
    void clearCache() override;

    void pushBaseDirectory(const core::stringw& name) override;
    core::stringw popBaseDirectory() override;
    core::stringw resolveFromBaseDirectory(const core::stringw& name) const override;
    core::stringw makeRelativeToBaseDirectory(const core::stringw& name) const override;

    video::IVideoDriver* getVideoDriver() const { return m_videoDriver.get(); }
    io::IFileSystem* getFileSystem() const { return m_fileSystem.get(); }
    IContentProcessorsManager* getProcessorsManager() const { return m_processors.get(); }
    // Whether a request of that type and (resolved) name finds a file to
    // read: a picture's packed stand-in counts.
    bool hasContentFile(u32 type, const core::stringw& name) const;

    // Pictures decoded ahead: an image file of a name it holds is taken
    // from it instead of being decoded again.  Null lets it go.
    void setImagePreloader(CImagePreloader* preloader);
    CImagePreloader* getImagePreloader() const { return m_imagePreloader.get(); }

    // Objects cached under one type (null when the type has no map yet).
    const ContentCacheMap* getCacheOfType(u32 type) const;

    // True while no image texture can be made: the engine's image and atlas
    // texture processors serve the manager and the image texture
    // processor's driver makes no device textures (the Null driver).  An
    // atlas texture request that misses the cache then answers null whatever
    // file it finds.
    bool makesNoImageTextures() const;
    // Names of atlas regions that a collection could not make because no
    // image texture can be made, by region name id, each under the name id
    // of the collection that read it last.  While makesNoImageTextures holds,
    // an atlas texture request for such a name that misses the cache answers
    // null at once, without looking for a file of that name and without a
    // log line (the collection reports the region's image once instead).  A
    // collection forgets its own names when it is read again; a driver
    // change and clearCache forget them all.
    void addRegionWithoutTexture(u32 regionNameId, u32 collectionNameId);
    void forgetRegionsWithoutTexture(u32 collectionNameId);
    bool isRegionWithoutTexture(u32 regionNameId) const;
    // Logs once (until the names above are all forgotten) that the regions
    // of the image file are not shown.
    void reportImageWithoutTexture(const core::stringw& imageFileName);

    // Whether the region's name is one that collection could not make (see
    // addRegionWithoutTexture).
    bool holdsRegionWithoutTexture(u32 regionNameId, u32 collectionNameId) const;
    // Whether the image's regions have been reported as not shown.
    bool isImageReportedWithoutTexture(u32 imageNameId) const;

    // What the processor of a type made of a file last time, by the name id
    // of the content, for a processor that can tell when a new request would
    // make the same again and take it instead of reading the file anew.  The
    // manager only keeps it: the record holds no reference to content, and
    // the processor checks everything it relies on.  Null forgets; a driver
    // change and clearCache forget them all.
    struct ILoadRecord
    {
        virtual ~ILoadRecord() = default;
    };
    ILoadRecord* findLoadRecord(u32 type, u32 nameId) const;
    void setLoadRecord(u32 type, u32 nameId, std::unique_ptr<ILoadRecord> record);

    bool onVideoDriverReleased(CEventSystemVideoDriverReleased* event);
    bool onVideoDriverCreated(CEventSystemVideoDriverCreated* event);

private:
    core::ref_ptr<IContentObject> load(u32 type, const SContentRef& ref, io::IReadFile* file, bool& entered);
    core::ref_ptr<IContentObject> handOut(IContentObject* object);
    bool insertIntoCache(u32 nameId, IContentObject* object);

    core::ref_ptr<video::IVideoDriver> m_videoDriver;
    core::ref_ptr<io::IFileSystem> m_fileSystem;
    bool m_caching = true;
    core::ref_ptr<IContentProcessorsManager> m_processors;
    core::ref_ptr<CImagePreloader> m_imagePreloader;
    core::array<core::stringw> m_baseDirectories;
    core::map<u32, ContentCacheMap> m_cache;
    core::map<u32, u32> m_regionsWithoutTexture;
    core::map<u32, bool> m_imagesReportedWithoutTexture;
    std::map<std::pair<u32, u32>, std::unique_ptr<ILoadRecord>> m_loadRecords;

    // The (type, name id) keys being loaded, innermost last.
    struct SLoadingKey
    {
        u32 type;
        u32 name;
    };
    core::array<SLoadingKey> m_loading;
};
} // namespace ketra::content
