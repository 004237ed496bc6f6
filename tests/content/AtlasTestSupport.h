#pragma once

// Pictures, textures and content processors for the atlas, font, sprite and
// text tests: a recording driver whose textures keep their image (and can
// be enlarged to powers of two like a real driver's), PNG files written at
// test time, and a content manager whose 'atex', 'atxc' and 'font'
// processors call the loaders the way the engine's processors do.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/content/AtlasCollection.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/ContentServices.h"
#include "engine/content/ImageProcessors.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/io/FileSystem.h"
#include "engine/io/WriteFile.h"
#include "engine/core/XmlReader.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/video/Texture.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/video/RecordingDriver.h"

namespace ketra::content::test
{
// A texture over a kept image.  With padding its size is the next powers of
// two above the image's, as drivers without free texture sizes make it.
class CTestTexture : public video::ITexture
{
public:
    CTestTexture(video::CImageBuffer* image, bool pad)
        : m_original(image->getDimension()), m_size(m_original), m_image(core::share(image))
    {
        if (pad)
        {
            m_size.width = nextPowerOfTwo(m_size.width);
            m_size.height = nextPowerOfTwo(m_size.height);
        }
    }
    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const core::dimension2di& getOriginalSize() const override { return m_original; }
    const core::dimension2di& getSize() const override { return m_size; }
    video::EDriverType getDriverType() const override { return video::EDT_OPENGL; }
    video::EColorFormat getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels() override {}
    video::CImageBuffer* getImage() const override { return m_image.get(); }
    void dropImage() override { m_image.reset(); }

private:
    static s32 nextPowerOfTwo(s32 value)
    {
        s32 p = 1;
        while (p < value)
            p <<= 1;
        return p;
    }

    core::dimension2di m_original;
    core::dimension2di m_size;
    core::ref_ptr<video::CImageBuffer> m_image;
};

// Records what is drawn and makes test textures.
class CTextureDriver : public video::test::CRecordingDriver
{
public:
    video::ITexture* createDeviceTexture(video::CImageBuffer* image) override
    {
        return image ? new CTestTexture(image, padTextures) : nullptr;
    }
    bool makesDeviceTextures() const override { return true; }

    void setTransform(u32 state, const core::matrix4& matrix) override
    {
        transforms.push_back(matrix);
        CRecordingDriver::setTransform(state, matrix);
    }

    bool setClipEquation(u32 index, const f32* equation, bool enable) override
    {
        clipEquations.push_back({index, {equation[0], equation[1], equation[2], equation[3]}, enable});
        return true;
    }
    void enableClipEquation(u32 index, bool enable) override { clipEnables.push_back({index, enable}); }

    struct SClip
    {
        u32 index;
        f32 plane[4];
        bool enabled;
    };
    bool padTextures = false;
    std::vector<core::matrix4> transforms;
    std::vector<SClip> clipEquations;
    std::vector<std::pair<u32, bool>> clipEnables;
};

// 'atxc' and 'font' as the engine's processors read them: a reader over the
// file, the file's name pushed as base directory around the loader.
class CCollectionTestProcessor : public CXmlContentProcessor
{
public:
    using CXmlContentProcessor::CXmlContentProcessor;
    u32 getType() const override { return CT_ATLAS_COLLECTION; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override
    {
        auto reader = core::adopt<io::IXmlReader>(createReader(file));
        if (!reader)
            return nullptr;
        scene::CAtlasTextureCollection* collection = new scene::CAtlasTextureCollection(ref);
        manager->pushBaseDirectory(file->getFileName());
        collection->load(reader.get(), 0);
        manager->popBaseDirectory();
        return collection;
    }
    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};

class CFontTestProcessor : public CXmlContentProcessor
{
public:
    using CXmlContentProcessor::CXmlContentProcessor;
    u32 getType() const override { return CT_FONT; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override
    {
        auto reader = core::adopt<io::IXmlReader>(createReader(file));
        if (!reader)
            return nullptr;
        scene::CFontBase* font = scene::readFontDocument(manager, reader.get(), file->getFileName(), ref);
        return font;
    }
    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};

class CAtlasTestProcessor : public IContentProcessor
{
public:
    u32 getType() const override { return CT_ATLAS_TEXTURE; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override
    {
        auto content = core::adopt<IContentObject>(manager->getContentFromFile(CT_IMAGE_TEXTURE, file));
        scene::SImageTexture* texture = dynamic_cast<scene::SImageTexture*>(content.get());
        scene::SAtlasTexture* atlas = scene::SAtlasTexture::createWholeImage(ref, texture);
        return atlas;
    }
    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};

// A content manager over the working folder with the image, texture, atlas,
// collection and font processors.
struct SAtlasContent
{
    SAtlasContent()
    {
        fileSystem = core::adopt(makeTestFileSystem());
        driver = core::adopt(new CTextureDriver());
        processors = core::adopt(new CTestProcessorsManager());
        add(new CImageProcessor());
        add(new CImageTextureProcessor(driver.get()));
        add(new CAtlasTestProcessor());
        add(new CCollectionTestProcessor(fileSystem.get()));
        add(new CFontTestProcessor(fileSystem.get()));
        manager = core::adopt(new CContentManager(driver.get(), fileSystem.get(), processors.get()));
    }
    ~SAtlasContent() { manager->clearCache(); }
    // Takes over the new processor.
    void add(IContentProcessor* processor) { processors->registerProcessor(core::adopt(processor).get()); }

    // The content of that type and name when it is a T, with a reference
    // for the caller; null otherwise.
    template <class T>
    T* get(u32 type, const char* name)
    {
        auto object = core::adopt(manager->getContent(type, w(name), false));
        T* typed = dynamic_cast<T*>(object.get());
        if (typed)
            (void)object.release();
        return typed;
    }

    // Writes a PNG through the engine's writer; pixel(x, y) gives the colour.
    template <class F>
    void writePng(const char* path, s32 width, s32 height, F pixel)
    {
        auto image =
            core::adopt(new video::CImageBuffer(SContentRef(), video::ECF_A8R8G8B8, core::dimension2di(width, height)));
        for (s32 y = 0; y < height; ++y)
            for (s32 x = 0; x < width; ++x)
                image->setPixel(static_cast<u32>(x), static_cast<u32>(y), pixel(x, y));
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder);
        auto file = core::adopt<io::IWriteFile>(fileSystem->createAndWriteFile(w(path)));
        ASSERT_NE(file.get(), nullptr) << path;
        EXPECT_TRUE(getImageCodecManager()->writeImageFile(image.get(), file.get()));
    }

    // Released from the manager up, in the reverse order of making.
    core::ref_ptr<io::IFileSystem> fileSystem;
    core::ref_ptr<CTextureDriver> driver;
    core::ref_ptr<CTestProcessorsManager> processors;
    core::ref_ptr<CContentManager> manager;
};
} // namespace ketra::content::test
