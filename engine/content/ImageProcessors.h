#pragma once

#include <set>

#include "engine/content/ContentProcessor.h"
#include "engine/core/RefPtr.h"

namespace ketra::video
{
class IVideoDriver;
}

namespace ketra::content
{
// 'imag': images read through the image codec manager.
class CImageProcessor : public IContentProcessor
{
public:
    u32 getType() const override { return CT_IMAGE; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    // The parameter points to the writer's quality (none: 100).
    bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};

// 'itex': a driver texture made from the image of the file.  Follows the
// video driver and rebuilds the cached textures when a new one comes.
class CImageTextureProcessor : public IContentProcessor
{
public:
    explicit CImageTextureProcessor(video::IVideoDriver* driver);
    ~CImageTextureProcessor() override;

    s32 getPriority() const override { return 1; }
    u32 getType() const override { return CT_IMAGE_TEXTURE; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }
    void onCachedContentEvent(CEvent* event, ContentCacheMap& cached) override;

    bool onVideoDriverReleased(CEventSystemVideoDriverReleased* event) override;
    bool onVideoDriverCreated(CEventSystemVideoDriverCreated* event) override;

    video::IVideoDriver* getVideoDriver() const { return m_videoDriver.get(); }
    // True while the driver makes no textures at all (the Null driver): every
    // load answers null without decoding the file.
    bool makesNoTextures() const;

private:
    core::ref_ptr<video::IVideoDriver> m_videoDriver;
    // Files whose image the current driver made no texture of: asked again,
    // they answer null without being decoded again. Emptied when the driver
    // changes.
    std::set<core::stringw> m_untexturedFiles;
};

// 'atex': a whole image file as one atlas texture.
class CAtlasTextureProcessor : public IContentProcessor
{
public:
    CAtlasTextureProcessor();
    u32 getType() const override { return CT_ATLAS_TEXTURE; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};
} // namespace ketra::content
