#include "engine/content/ImageProcessors.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentServices.h"
#include "engine/content/ImagePreloader.h"
#include "engine/video/ImageTexture.h"
#include "engine/core/Logger.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

namespace ketra::content
{
// --- 'imag' ---------------------------------------------------------------

IContentObject* CImageProcessor::load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref)
{
    // A picture decoded ahead from the same file is taken as it is.
    CImagePreloader* preloader = manager ? manager->getImagePreloader() : nullptr;
    if (video::CImageBuffer* preloaded = preloader && file ? preloader->take(file->getFileName()) : nullptr)
    {
        preloaded->adoptLoadReference(ref);
        return preloaded;
    }
    video::CImageCodecManager* codecs = getImageCodecManager();
    // Bytes decoded before (by an earlier game, a level opened before) come
    // back with the pixels kept from then.
    video::CImageBuffer* image = codecs && file ? codecs->readImageFileKept(file, ref) : nullptr;
    if (!image)
    {
        core::stringw text(u"Can't load image: ");
        if (file)
            text += file->getFileName();
        logLine(text, LOG_WARNING);
        return nullptr;
    }
    return image;
}

bool CImageProcessor::save(CContentManager*, IContentObject* object, io::IWriteFile* file, void* parameter)
{
    video::CImageCodecManager* codecs = getImageCodecManager();
    video::CImageBuffer* image = dynamic_cast<video::CImageBuffer*>(object);
    if (!codecs || !image || !file)
        return false;
    return codecs->writeImageFile(image, file, static_cast<const u32*>(parameter));
}

// --- 'itex' ---------------------------------------------------------------

CImageTextureProcessor::CImageTextureProcessor(video::IVideoDriver* driver) : m_videoDriver(driver)
{
    m_categoryMask = EC_SYSTEM;
}

CImageTextureProcessor::~CImageTextureProcessor() = default;

IContentObject* CImageTextureProcessor::load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref)
{
    if (!manager || !file)
        return nullptr;
    // A driver that makes no textures at all (the Null driver) would only
    // throw the picture away: it is not decoded.  A request for the picture
    // itself ('imag') still decodes it, and a driver that makes textures,
    // once created, makes them from the file as usual.
    if (makesNoTextures())
        return nullptr;
    // A driver that made no texture of this image makes none the next time
    // either: decoding it again only to throw it away cost a whole decode for
    // every request, and an atlas image is asked for by every collection and
    // scene that names it.
    if (m_untexturedFiles.count(file->getFileName()))
        return nullptr;
    const auto content = core::adopt(manager->getContentFromFile(CT_IMAGE, file));
    video::CImageBuffer* image = dynamic_cast<video::CImageBuffer*>(content.get());
    if (!image)
        return nullptr;
    const auto texture = core::adopt(m_videoDriver ? m_videoDriver->createDeviceTexture(image) : nullptr);
    if (!texture)
    {
        m_untexturedFiles.insert(file->getFileName());
        return nullptr;
    }
    return new scene::SImageTexture(ref, file->getFileName(), texture.get());
}

bool CImageTextureProcessor::makesNoTextures() const
{
    return m_videoDriver && !m_videoDriver->makesDeviceTextures();
}

bool CImageTextureProcessor::onVideoDriverReleased(CEventSystemVideoDriverReleased*)
{
    m_videoDriver = nullptr;
    m_untexturedFiles.clear();
    return false;
}

bool CImageTextureProcessor::onVideoDriverCreated(CEventSystemVideoDriverCreated* event)
{
    // Normally null after event 10; a driver still held is let go rather
    // than leaked.
    m_untexturedFiles.clear();
    if (event->driver != m_videoDriver)
    {
        m_videoDriver.reset(event->driver);
    }
    return false;
}

void CImageTextureProcessor::onCachedContentEvent(CEvent* event, ContentCacheMap& cached)
{
    if (!event)
        return;
    if (event->getTypeId() == CEventSystemVideoDriverReleased::staticTypeId())
    {
        for (auto it = cached.begin(); it != cached.end(); ++it)
            if (scene::SImageTexture* texture = dynamic_cast<scene::SImageTexture*>(it->getValue().get()))
                texture->releaseTexture();
        return;
    }
    CEventSystemVideoDriverCreated* created = eventCast<CEventSystemVideoDriverCreated>(event);
    if (!created || event->getTypeId() != CEventSystemVideoDriverCreated::staticTypeId())
        return;
    if (!created->driver || created->driver->getDriverType() == video::EDT_NULL || !m_videoDriver)
        return;
    for (auto it = cached.begin(); it != cached.end(); ++it)
    {
        scene::SImageTexture* object = dynamic_cast<scene::SImageTexture*>(it->getValue().get());
        CContentManager* owner = object ? object->getContentManager() : nullptr;
        if (!owner)
            continue;
        const auto content = owner->loadContent(CT_IMAGE, object->getFileName(), false);
        video::CImageBuffer* image = dynamic_cast<video::CImageBuffer*>(content.get());
        if (!image)
            continue;
        if (const auto texture = core::adopt(m_videoDriver->createDeviceTexture(image)))
            object->setTexture(texture.get());
    }
}

// --- 'atex' ---------------------------------------------------------------

CAtlasTextureProcessor::CAtlasTextureProcessor()
{
    m_categoryMask = EC_SYSTEM;
}

IContentObject* CAtlasTextureProcessor::load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref)
{
    if (!manager || !file)
        return nullptr;
    // The whole image as one atlas texture; null while no driver texture
    // can be made of it.
    const auto content = core::adopt(manager->getContentFromFile(CT_IMAGE_TEXTURE, file));
    scene::SImageTexture* texture = dynamic_cast<scene::SImageTexture*>(content.get());
    return texture ? scene::SAtlasTexture::createWholeImage(ref, texture) : nullptr;
}
} // namespace ketra::content
