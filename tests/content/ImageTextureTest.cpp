/*
 * Checks that image textures are given up and rebuilt as video drivers come and go, and that no
 * picture is decoded for a driver that can't use it. A request for a texture makes the processor
 * fetch the image through the manager and hand it to the driver, so image and texture are cached
 * as separate contents. The tests play the device's part: they send the driver events themselves,
 * to the texture processor first and the manager second. Counters on the driver and the image
 * processor show how much work was done.
 */
#include "tests/content/AtlasTestSupport.h"
#include "tests/content/ContentTestSupport.h"

#include "engine/content/ImageProcessors.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/core/EventSystem.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/Texture.h"
#include "tests/video/RecordingDriver.h"

using namespace ketra;
using namespace ketra::content;
using namespace ketra::content::test;

namespace
{
// A driver of a chosen type whose textures keep their images.
class CTypedTextureDriver : public video::test::CRecordingDriver
{
public:
    explicit CTypedTextureDriver(video::EDriverType type) : m_type(type) {}
    video::ITexture* createDeviceTexture(video::CImageBuffer* image) override
    {
        // Counted before the null check, so the number covers requests, not just textures made.
        ++created;
        return image ? new CTestTexture(image, false) : nullptr;
    }
    // True whatever the type, even for EDT_NULL. In the first test the Null driver is therefore
    // told apart by its type, not by this answer.
    bool makesDeviceTextures() const override { return true; }
    video::EDriverType getDriverType() const override { return m_type; }
    s32 created = 0;

private:
    video::EDriverType m_type;
};

// Images of 4x2 pixels, whatever the file holds.
class CTestImageProcessor : public CTestProcessor
{
public:
    CTestImageProcessor() : CTestProcessor(CT_IMAGE, CONTENT_SHARED) {}
    // The file's content is never read, so one-byte files are enough for the tests; they still
    // have to exist for the manager to open them.
    IContentObject* load(CContentManager*, io::IReadFile*, const SContentRef& ref) override
    {
        ++loads;
        return new video::CImageBuffer(ref, video::ECF_A8R8G8B8, core::dimension2di(4, 2));
    }
};

// No device runs in these tests, so each change of driver has to be passed on through this
// function.
void sendToProcessorsThenCache(IContentProcessor* processor, CContentManager* manager,
                               const core::ref_ptr<CEvent>& event)
{
    // The device's order: the processors (priority -1) before the content
    // managers (priority 1).
    processor->onEvent(event.get());
    manager->sendEvent(ERM_SELF_DOWN, event.get());
}
} // namespace

TEST(ContentProcessors, ImageTexturesFollowTheVideoDriver)
{
    CDataFolder data("textures");
    data.write("images/a.png", "a");
    // Stored as .kimg but requested below as .png, so the manager has to find the file under its
    // other extension.
    data.write("images/b.kimg", "b");
    auto fileSystem = core::adopt<io::IFileSystem>(makeTestFileSystem());
    auto first = core::adopt(new CTypedTextureDriver(video::EDT_OPENGL));
    auto processors = core::adopt(new CTestProcessorsManager());
    auto textures = core::adopt(new CImageTextureProcessor(first.get()));
    auto images = core::adopt(new CTestImageProcessor());
    processors->registerProcessor(textures.get());
    processors->registerProcessor(images.get());
    auto manager = core::adopt(new CContentManager(first.get(), fileSystem.get(), processors.get()));

    auto a = core::adopt(
        dynamic_cast<scene::SImageTexture*>(manager->getContent(CT_IMAGE_TEXTURE, w("images/a.png"), false)));
    auto b = core::adopt(
        dynamic_cast<scene::SImageTexture*>(manager->getContent(CT_IMAGE_TEXTURE, w("images/b.png"), false)));
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_TRUE(a->isImageRetained());
    // The texture is cached under the requested name, its image under the
    // name of the file that was opened.
    EXPECT_EQ(b->getContentName(), w("images/b.png"));
    EXPECT_EQ(b->getFileName(), w("images/b.kimg"));
    // findCached is just compared with null and not adopted, unlike the results of getContent,
    // which the test owns.
    EXPECT_NE(manager->findCached(CT_IMAGE, SContentRef(nullptr, w("images/b.kimg"))), nullptr);
    // One image load for each of the two textures.
    EXPECT_EQ(images->loads, 2);

    sendToProcessorsThenCache(textures.get(), manager.get(),
                              core::adopt<CEvent>(new CEventSystemVideoDriverReleased()));
    EXPECT_EQ(textures->getVideoDriver(), nullptr);
    EXPECT_EQ(manager->getVideoDriver(), nullptr);
    // The content objects stay valid and keep their place in the cache; they have merely lost the
    // driver's texture. Holders of a and b must expect null until a new driver arrives.
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(b->getTexture(), nullptr);
    // Dropped after the processor and the manager have both let go of it, so neither is left with
    // a pointer to a dead driver.
    first.reset();

    // The Null driver rebuilds nothing.
    auto null = core::adopt(new CTypedTextureDriver(video::EDT_NULL));
    sendToProcessorsThenCache(textures.get(), manager.get(),
                              core::adopt<CEvent>(new CEventSystemVideoDriverCreated(null.get())));
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(null->created, 0);
    // The Null driver is released like a real one before the next is announced, so two drivers are
    // never current at once.
    sendToProcessorsThenCache(textures.get(), manager.get(),
                              core::adopt<CEvent>(new CEventSystemVideoDriverReleased()));
    null.reset();

    // A real driver rebuilds every cached texture from its image file.
    auto second = core::adopt(new CTypedTextureDriver(video::EDT_OPENGL));
    sendToProcessorsThenCache(textures.get(), manager.get(),
                              core::adopt<CEvent>(new CEventSystemVideoDriverCreated(second.get())));
    EXPECT_EQ(manager->getVideoDriver(), second.get());
    // One for a and one for b, without a new request: the cached objects are filled again in
    // place, so the pointers held since the start work once more.
    EXPECT_EQ(second->created, 2);
    ASSERT_NE(a->getTexture(), nullptr);
    ASSERT_NE(b->getTexture(), nullptr);
    // The rebuilt texture comes from the file that was opened, not from the requested name b.png.
    EXPECT_EQ(b->getTexture()->getImage()->getContentName(), w("images/b.kimg"));

    // Locals are destroyed in reverse order, which would drop second before the textures and the
    // manager. The explicit resets let them go while the driver still exists.
    a.reset();
    b.reset();
    manager.reset();
    textures.reset();
    images.reset();
    processors.reset();
}

// A driver that makes no textures at all (the Null driver) has no picture
// decoded for an image texture: the request answers null as before and
// nothing is cached, the picture itself is still read when asked for, and
// a driver that makes textures, created later, makes them from the file.
TEST(ContentProcessors, ADriverThatMakesNoTexturesHasNoPictureDecodedForThem)
{
    CDataFolder data("textures-none");
    data.write("images/a.png", "a");
    auto fileSystem = core::adopt<io::IFileSystem>(makeTestFileSystem());
    auto none = core::adopt(new video::test::CRecordingDriver());
    auto processors = core::adopt(new CTestProcessorsManager());
    auto textures = core::adopt(new CImageTextureProcessor(none.get()));
    auto images = core::adopt(new CTestImageProcessor());
    processors->registerProcessor(textures.get());
    processors->registerProcessor(images.get());
    auto manager = core::adopt(new CContentManager(none.get(), fileSystem.get(), processors.get()));

    // The plain recording driver makes no device textures, and the processor reports that as its
    // own state.
    EXPECT_TRUE(textures->makesNoTextures());
    // Asked twice, because a picture decoded on the first request and then thrown away, or a
    // second attempt, would show in the load count checked below.
    for (int request = 0; request < 2; ++request)
        EXPECT_EQ(core::adopt(manager->getContent(CT_IMAGE_TEXTURE, w("images/a.png"), false)).get(), nullptr);
    EXPECT_EQ(images->loads, 0);
    // Null means there isn't even an empty cache for the type, so a refused request leaves no
    // trace.
    EXPECT_EQ(manager->getCacheOfType(CT_IMAGE_TEXTURE), nullptr);
    EXPECT_EQ(manager->getCacheOfType(CT_IMAGE), nullptr);
    // A direct request for the image isn't affected by the driver: it is read once, and the load
    // count goes from 0 to 1.
    EXPECT_NE(core::adopt(manager->getContent(CT_IMAGE, w("images/a.png"), false)).get(), nullptr);
    EXPECT_EQ(images->loads, 1);

    sendToProcessorsThenCache(textures.get(), manager.get(),
                              core::adopt<CEvent>(new CEventSystemVideoDriverReleased()));
    auto real = core::adopt(new CTypedTextureDriver(video::EDT_OPENGL));
    sendToProcessorsThenCache(textures.get(), manager.get(),
                              core::adopt<CEvent>(new CEventSystemVideoDriverCreated(real.get())));
    EXPECT_FALSE(textures->makesNoTextures());
    // The earlier null answers weren't remembered, so the same name now succeeds.
    auto texture = core::adopt(
        dynamic_cast<scene::SImageTexture*>(manager->getContent(CT_IMAGE_TEXTURE, w("images/a.png"), false)));
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_NE(texture->getTexture(), nullptr);
    // No texture was cached when the driver arrived, so there was nothing to rebuild; the one
    // creation comes from the request above.
    EXPECT_EQ(real->created, 1);

    // Same order as in the test before: texture and manager go while the driver they use is still
    // alive.
    texture.reset();
    manager.reset();
    textures.reset();
    images.reset();
    processors.reset();
}
