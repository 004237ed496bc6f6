#include "engine/content/ContentManager.h"

#include "engine/content/ContentProcessor.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ImagePreloader.h"
#include "engine/content/ImageProcessors.h"
#include "engine/core/Logger.h"
#include "engine/core/EventSystem.h"
#include "engine/io/FileSystem.h"
#include "engine/io/PathUtil.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/video/VideoDriver.h"

namespace ketra::content
{
namespace
{
bool isImageBearingType(u32 type)
{
    return type == CT_IMAGE || type == CT_IMAGE_TEXTURE || type == CT_ATLAS_TEXTURE;
}

// Packed images stand in for missing picture files: everything from the
// last "." of the whole name on is replaced by ".kimg" (a "." inside a
// folder part counts too, so "data.old/a" becomes "data.kimg").
core::stringw makePackedImageName(const core::stringw& name)
{
    s32 dot = -1;
    for (u32 i = 0; i < name.size(); ++i)
        if (name[i] == u'.')
            dot = static_cast<s32>(i);
    core::stringw result = dot < 0 ? name : core::stringw(name.c_str(), static_cast<u32>(dot));
    result += u".kimg";
    return result;
}

} // namespace

CContentManager::CContentManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                                 IContentProcessorsManager* processors)
    : m_videoDriver(driver), m_fileSystem(fileSystem), m_processors(processors)
{
    m_baseDirectories.push_back(core::stringw());
    addEventCategory(EC_SYSTEM);
}

CContentManager::~CContentManager()
{
    clearCache();
    m_videoDriver = nullptr;
    m_fileSystem = nullptr;
    m_processors = nullptr;
}

// --- events ---------------------------------------------------------------

KETRA_EVENT_MAP_BEGIN(CContentManager, IEventHandler)
KETRA_EVENT_HANDLER(CEventSystemVideoDriverReleased::staticTypeId(), &ThisClass::onVideoDriverReleased)
KETRA_EVENT_HANDLER(CEventSystemVideoDriverCreated::staticTypeId(), &ThisClass::onVideoDriverCreated)
KETRA_EVENT_MAP_END()

bool CContentManager::onVideoDriverReleased(CEventSystemVideoDriverReleased*)
{
    m_videoDriver = nullptr;
    m_regionsWithoutTexture.clear();
    m_imagesReportedWithoutTexture.clear();
    m_loadRecords.clear();
    return false;
}

bool CContentManager::onVideoDriverCreated(CEventSystemVideoDriverCreated* created)
{
    // Normally null after event 10; a driver still held is released rather
    // than leaked.
    if (m_videoDriver != created->driver)
    {
        m_videoDriver.reset(created->driver);
    }
    // The new driver may make the textures: the regions are looked for as
    // any other name until a collection is read again.
    m_regionsWithoutTexture.clear();
    m_imagesReportedWithoutTexture.clear();
    m_loadRecords.clear();
    return false;
}

bool CContentManager::routeEventDown(s32, CEvent* event)
{
    if (!event || !m_processors)
        return false;

    struct SEntry
    {
        IContentProcessor* processor;
        ContentCacheMap* cached;
        s32 priority;
    };
    core::array<SEntry> entries;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
    {
        IContentProcessor* processor = m_processors->getProcessor(it->getKey());
        if (!processor || it->getValue().empty())
            continue;
        entries.push_back({processor, &it->getValue(), processor->getPriority()});
    }
    // Stable insertion sort: equal priorities keep ascending type order.
    for (u32 i = 1; i < entries.size(); ++i)
    {
        SEntry entry = entries[i];
        u32 j = i;
        while (j > 0 && entries[j - 1].priority > entry.priority)
        {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = entry;
    }
    for (u32 i = 0; i < entries.size(); ++i)
        entries[i].processor->onCachedContentEvent(event, *entries[i].cached);
    return false;
}

// --- requests -------------------------------------------------------------

IContentObject* CContentManager::createContent(u32 type, const core::stringw& requested, bool resolveFromBase)
{
    if (requested.empty())
        return nullptr;
    const core::stringw name = resolveFromBase ? resolveFromBaseDirectory(requested) : requested;
    const SContentRef ref(this, name);

    IContentObject* cached = findCached(type, ref);
    if (cached)
        return handOut(cached).release(); // the caller's reference
    // A region that no texture can be made for: a file of the same name
    // would give a null atlas texture too (see makesNoImageTextures), so the
    // files are not searched.  A headless game asks for hundreds of these.
    if (type == CT_ATLAS_TEXTURE && isRegionWithoutTexture(ref.name))
        return nullptr;

    auto file = core::adopt(m_fileSystem ? m_fileSystem->createAndOpenFile(name) : nullptr);
    if (!file && m_fileSystem && isImageBearingType(type))
        file = core::adopt(m_fileSystem->createAndOpenFile(makePackedImageName(name)));
    if (!file)
    {
        logLine(core::stringw(u"Content file not found: ") + name, LOG_WARNING);
        return nullptr;
    }

    bool entered = false;
    auto object = load(type, ref, file.get(), entered);
    file = nullptr;
    if (!object)
        return nullptr;
    return (entered ? handOut(object.get()) : std::move(object)).release(); // the caller's reference
}

bool CContentManager::hasContentFile(u32 type, const core::stringw& name) const
{
    if (!m_fileSystem || name.empty())
        return false;
    return m_fileSystem->exists(name) || (isImageBearingType(type) && m_fileSystem->exists(makePackedImageName(name)));
}

IContentObject* CContentManager::getContentFromFile(u32 type, io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const SContentRef ref(this, file->getFileName());
    IContentObject* cached = findCached(type, ref);
    if (cached)
        return handOut(cached).release(); // the caller's reference
    bool entered = false;
    auto object = load(type, ref, file, entered);
    if (!object)
        return nullptr;
    return (entered ? handOut(object.get()) : std::move(object)).release(); // the caller's reference
}

core::ref_ptr<IContentObject> CContentManager::load(u32 type, const SContentRef& ref, io::IReadFile* file,
                                                    bool& entered)
{
    entered = false;
    IContentProcessor* processor = m_processors ? m_processors->getProcessor(type) : nullptr;
    if (!processor)
    {
        CLogger::getInstance()->trace("CContentManager: ", "IContentProcessor for the content ", file->getFileName(),
                                      " and type #", type, " not found");
        return nullptr;
    }
    // A file that names itself, directly or through other files, would be
    // read without end: the inner request is refused.
    for (u32 i = 0; i < m_loading.size(); ++i)
    {
        if (m_loading[i].type == type && m_loading[i].name == ref.name)
        {
            logLine(core::stringw(u"Content refers to itself: ") + ref.getName(), LOG_WARNING);
            return nullptr;
        }
    }
    m_loading.push_back({type, ref.name});
    auto object = core::adopt(processor->load(this, file, ref));
    m_loading.erase(m_loading.size() - 1);
    entered = addToCache(object.get());
    return object;
}

core::ref_ptr<IContentObject> CContentManager::handOut(IContentObject* object)
{
    if (object->hasContentFlag(CONTENT_NOT_CACHEABLE | CONTENT_SHARED))
        return core::share(object);
    // The cached object stays as the prototype.
    return core::adopt(object->cloneContent());
}

IContentObject* CContentManager::findCached(u32 type, const SContentRef& ref) const
{
    const auto* types = m_cache.findNode(type);
    if (!types)
        return nullptr;
    const auto* entry = types->getValue().findNode(ref.name);
    return entry ? entry->getValue().get() : nullptr;
}

const ContentCacheMap* CContentManager::getCacheOfType(u32 type) const
{
    const auto* types = m_cache.findNode(type);
    return types ? &types->getValue() : nullptr;
}

bool CContentManager::makesNoImageTextures() const
{
    if (!m_processors)
        return false;
    // Other processors (a test's, say) may answer otherwise.
    const auto* textures = dynamic_cast<const CImageTextureProcessor*>(m_processors->getProcessor(CT_IMAGE_TEXTURE));
    const auto* atlases = dynamic_cast<const CAtlasTextureProcessor*>(m_processors->getProcessor(CT_ATLAS_TEXTURE));
    return textures && atlases && textures->makesNoTextures();
}

void CContentManager::addRegionWithoutTexture(u32 regionNameId, u32 collectionNameId)
{
    m_regionsWithoutTexture[regionNameId] = collectionNameId;
}

void CContentManager::forgetRegionsWithoutTexture(u32 collectionNameId)
{
    core::array<u32> forgotten;
    for (auto it = m_regionsWithoutTexture.begin(); it != m_regionsWithoutTexture.end(); ++it)
        if (it->getValue() == collectionNameId)
            forgotten.push_back(it->getKey());
    for (u32 i = 0; i < forgotten.size(); ++i)
        m_regionsWithoutTexture.erase(forgotten[i]);
}

void CContentManager::reportImageWithoutTexture(const core::stringw& imageFileName)
{
    if (!m_imagesReportedWithoutTexture.insert(SContentRef(this, imageFileName).name, true).inserted)
        return;
    logLine(core::stringw(u"Atlas image has no driver texture, its regions are not shown: ") + imageFileName,
            LOG_WARNING);
}

bool CContentManager::holdsRegionWithoutTexture(u32 regionNameId, u32 collectionNameId) const
{
    const auto* node = m_regionsWithoutTexture.findNode(regionNameId);
    return node && node->getValue() == collectionNameId;
}

bool CContentManager::isImageReportedWithoutTexture(u32 imageNameId) const
{
    return m_imagesReportedWithoutTexture.contains(imageNameId);
}

CContentManager::ILoadRecord* CContentManager::findLoadRecord(u32 type, u32 nameId) const
{
    const auto it = m_loadRecords.find({type, nameId});
    return it == m_loadRecords.end() ? nullptr : it->second.get();
}

void CContentManager::setLoadRecord(u32 type, u32 nameId, std::unique_ptr<ILoadRecord> record)
{
    if (record)
        m_loadRecords[{type, nameId}] = std::move(record);
    else
        m_loadRecords.erase({type, nameId});
}

bool CContentManager::isRegionWithoutTexture(u32 regionNameId) const
{
    return !m_regionsWithoutTexture.empty() && m_regionsWithoutTexture.contains(regionNameId) &&
           makesNoImageTextures();
}

// --- cache ----------------------------------------------------------------

bool CContentManager::insertIntoCache(u32 nameId, IContentObject* object)
{
    if (!object || !m_caching || object->hasContentFlag(CONTENT_NOT_CACHEABLE))
        return false;
    ContentCacheMap& cached = m_cache[object->getContentType()];
    // The first object cached under a key stays.
    return cached.insert(nameId, core::share(object)).inserted;
}

bool CContentManager::addToCacheAs(const SContentRef& ref, IContentObject* object)
{
    return insertIntoCache(ref.name, object);
}

bool CContentManager::addToCache(IContentObject* object)
{
    return object && insertIntoCache(object->getContentRef().name, object);
}

void CContentManager::removeFromCache(IContentObject* object)
{
    if (!object)
        return;
    auto* types = m_cache.findNode(object->getContentType());
    if (!types)
        return;
    ContentCacheMap& cached = types->getValue();
    const u32 nameId = object->getContentRef().name;
    auto* entry = cached.findNode(nameId);
    if (!entry)
        return;
    // The stored object may be another than the argument (the prototype of
    // a clone); the entry goes before the object is let go so that nothing
    // destroyed here can meet it.
    const auto stored = std::move(entry->getValue());
    cached.erase(nameId);
}

namespace
{
// The entry with the smallest key above the given one, or null.
ContentCacheMap::Node* findEntryAbove(const ContentCacheMap& cached, u32 key)
{
    ContentCacheMap::Node* node = cached.getRoot();
    ContentCacheMap::Node* best = nullptr;
    while (node)
    {
        if (node->getKey() > key)
        {
            best = node;
            node = node->getLeft();
        }
        else
            node = node->getRight();
    }
    return best;
}
} // namespace

void CContentManager::releaseUnused()
{
    core::array<u32> types;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        types.push_back(it->getKey());

    // Entries are judged as they are visited: a released object may free
    // objects of types visited later in the same pass.
    for (u32 t = 0; t < types.size(); ++t)
    {
        auto* typeNode = m_cache.findNode(types[t]);
        if (!typeNode)
            continue;
        ContentCacheMap& cached = typeNode->getValue();
        ContentCacheMap::Node* entry = cached.begin().getNode();
        while (entry)
        {
            const u32 key = entry->getKey();
            if (entry->getValue()->getReferenceCount() == 1)
            {
                // Out of the table before it is let go, as in removeFromCache.
                const auto object = std::move(entry->getValue());
                cached.erase(key);
            }
            entry = findEntryAbove(cached, key);
        }
    }
}

void CContentManager::setImagePreloader(CImagePreloader* preloader)
{
    m_imagePreloader.reset(preloader);
}

void CContentManager::clearCache()
{
    // Out of the manager first: an object let go here may ask it to forget
    // another.  Released in the order of the keys.
    core::map<u32, ContentCacheMap> cache(std::move(m_cache));
    m_cache.clear();
    m_regionsWithoutTexture.clear();
    m_imagesReportedWithoutTexture.clear();
    m_loadRecords.clear();
    for (auto types = cache.begin(); types != cache.end(); ++types)
        for (auto it = types->getValue().begin(); it != types->getValue().end(); ++it)
            it->getValue() = nullptr;
}

// --- base directories ----------------------------------------------------

void CContentManager::pushBaseDirectory(const core::stringw& name)
{
    m_baseDirectories.push_back(name);
}

core::stringw CContentManager::popBaseDirectory()
{
    if (m_baseDirectories.size() < 2)
        return core::stringw();
    const u32 top = m_baseDirectories.size() - 1;
    core::stringw removed = m_baseDirectories[top];
    m_baseDirectories.erase(top);
    return removed;
}

core::stringw CContentManager::resolveFromBaseDirectory(const core::stringw& name) const
{
    return core::resolvePath(m_baseDirectories[m_baseDirectories.size() - 1], name);
}

core::stringw CContentManager::makeRelativeToBaseDirectory(const core::stringw& name) const
{
    return core::getRelativePath(m_baseDirectories[m_baseDirectories.size() - 1], name);
}

// --- saving ---------------------------------------------------------------

bool CContentManager::saveContent(u32 type, IContentObject* object, const core::stringw& path, void* parameter)
{
    IContentProcessor* processor = m_processors ? m_processors->getProcessor(type) : nullptr;
    if (!processor)
    {
        CLogger::getInstance()->trace("CContentManager: ", "IContentProcessor for saving the content ", path,
                                      " of type #", type, " not found");
        return false;
    }
    const auto file = core::adopt(m_fileSystem ? m_fileSystem->createAndWriteFile(path, false) : nullptr);
    if (!file)
        return false;
    return processor->save(this, object, file.get(), parameter);
}
} // namespace ketra::content
