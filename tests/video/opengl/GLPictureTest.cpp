/*
 * Draws sprites and text through the whole content pipeline and checks the resulting picture pixel
 * by pixel. The test writes its own PNG, atlas and font files, loads them through a content
 * manager whose textures come from the OpenGL driver, and hangs the results on scene nodes. The
 * nodes render between the quad batch's begin and end, and a plain rectangle follows. Content has
 * to be released before the driver, so the fixture takes everything down in the reverse of its
 * setup.
 */
#include <gtest/gtest.h>

#include "engine/content/AtlasCollection.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/RenderEntry.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "engine/video/ImageCodecManager.h"
#include "tests/content/AtlasTestSupport.h"
#include "tests/video/opengl/GLTestWindow.h"

using namespace ketra;
using namespace ketra::video;
using namespace ketra::video::test;
using content::test::w;

namespace
{
// Content over the test's data folder whose textures are the OpenGL
// driver's: images, image textures, atlases, atlas collections and fonts.
class GLPictureTest : public GLDriverTest
{
protected:
    // Builds on the driver made by the base fixture and stops early when there is none, since the
    // texture processor and the manager both need it. The manager is made last because it takes
    // the driver, the file system and the processors.
    void SetUp() override
    {
        GLDriverTest::SetUp();
        if (!driver)
            return;
        data = new content::test::CDataFolder("gl-picture");
        fileSystem = core::adopt(content::test::makeTestFileSystem());
        processors = core::adopt(new content::test::CTestProcessorsManager());
        add(new content::CImageProcessor());
        add(new content::CImageTextureProcessor(driver.get()));
        add(new content::test::CAtlasTestProcessor());
        add(new content::test::CCollectionTestProcessor(fileSystem.get()));
        add(new content::test::CFontTestProcessor(fileSystem.get()));
        manager = core::adopt(new content::CContentManager(driver.get(), fileSystem.get(), processors.get()));
    }

    void TearDown() override
    {
        // The content goes before the driver it was made with.
        if (manager)
            manager->clearCache();
        manager.reset();
        processors.reset();
        fileSystem.reset();
        delete data;
        // The base fixture gives up the driver, so it must come last.
        GLDriverTest::TearDown();
    }

    // Takes over the new processor.
    void add(content::IContentProcessor* processor) { processors->registerProcessor(core::adopt(processor).get()); }

    // Fills an image by calling pixel(x, y) for every position and encodes it into the test's file
    // system. It returns void because the ASSERT macros can only be used in such functions; a
    // failed one leaves this helper, not the test.
    template <class F>
    void writePng(const char* path, s32 width, s32 height, F pixel)
    {
        auto image =
            core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(width, height)));
        for (s32 y = 0; y < height; ++y)
            for (s32 x = 0; x < width; ++x)
                image->setPixel(static_cast<u32>(x), static_cast<u32>(y), pixel(x, y));
        auto file = core::adopt<io::IWriteFile>(fileSystem->createAndWriteFile(w(path)));
        ASSERT_NE(file.get(), nullptr) << path;
        EXPECT_TRUE(content::getImageCodecManager()->writeImageFile(image.get(), file.get()));
    }

    // Looks only in the cache, so it finds a region just after the collection that defines it has
    // been loaded. The result is null when the name is not cached or belongs to another type.
    scene::SAtlasTexture* atlas(const char* name)
    {
        return dynamic_cast<scene::SAtlasTexture*>(
            manager->findCached(content::CT_ATLAS_TEXTURE, content::SContentRef(nullptr, w(name))));
    }

    // Collects a node's render entries and draws them in order.
    void draw(scene::CBaseNode* node)
    {
        scene::RenderList list;
        // What gets rendered is the node named by each entry, in the order of collection; nothing
        // is sorted here.
        node->collectRenderList(list);
        for (u32 i = 0; i < list.size(); ++i)
            list[i].node->render(driver.get(), nullptr);
    }

    // Owned by the fixture: made in SetUp and deleted in TearDown after the file system.
    content::test::CDataFolder* data = nullptr;
    core::ref_ptr<io::IFileSystem> fileSystem;
    core::ref_ptr<content::test::CTestProcessorsManager> processors;
    core::ref_ptr<content::CContentManager> manager;
};

TEST_F(GLPictureTest, SpritesTextAndRectangleMakeThePicture)
{
    // An atlas of an opaque red square and a half-transparent blue one, and
    // a font page whose letter is a white box and whose space is clear.
    writePng("atlas.png", 64, 32, [](s32 x, s32) { return x < 32 ? SColor(255, 255, 0, 0) : SColor(128, 0, 0, 255); });
    // The four numbers are left, top, right and bottom, not a size: "32 0 64 32" is the right half
    // of the 64x32 picture.
    data->write("atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                             "<t n=\"red\" r=\"0 0 32 32\"/><t n=\"glass\" r=\"32 0 64 32\"/>"
                             "</AtlasTextureCollection>");
    writePng("page.png", 32, 32, [](s32 x, s32) { return x < 20 ? SColor(255, 255, 255, 255) : SColor(0, 0, 0, 0); });
    // The letter's box lies inside the white columns 0 to 19 and the space's inside the clear
    // ones, so the space draws nothing visible but still advances by 5.
    data->write("small.kfnt", "<Font Type=\"Bitmap\">\n  <Texture Filename=\"page.png\"/>\n"
                              "  <c c=\"a\" r=\"0 0 10 20\"/>\n  <c c=\" \" r=\"20 0 25 20\"/>\n</Font>\n");

    // Loading the collection is what makes its two regions available to atlas().
    auto collection =
        core::adopt<content::IContentObject>(manager->getContent(content::CT_ATLAS_COLLECTION, w("atlas.xml"), false));
    ASSERT_NE(collection.get(), nullptr);
    ASSERT_NE(atlas("red"), nullptr);
    ASSERT_NE(atlas("glass"), nullptr);
    auto fontObject =
        core::adopt<content::IContentObject>(manager->getContent(content::CT_FONT, w("small.kfnt"), false));
    scene::CFontBase* font = dynamic_cast<scene::CFontBase*>(fontObject.get());
    ASSERT_NE(font, nullptr);

    auto red = core::adopt(new scene::CSpriteNode(content::SContentRef(manager.get(), w("")), nullptr, nullptr));
    red->setAtlasTexture(atlas("red"));
    // A position is the sprite's top left corner, so red covers x 20 to 52 and glass 36 to 68;
    // they overlap from 36 to 52.
    red->setPosition(core::vector3df(20.0f, 30.0f, 0.0f));
    auto glass = core::adopt(new scene::CSpriteNode(content::SContentRef(manager.get(), w("")), nullptr, nullptr));
    glass->setAtlasTexture(atlas("glass"));
    glass->setPosition(core::vector3df(36.0f, 30.0f, 0.0f)); // half over the red square
    auto text = core::adopt(new scene::CTextNode(content::SContentRef(manager.get(), w("")), nullptr, nullptr));
    text->setFont(font);
    text->setBounds(core::vector3df(100.0f, 40.0f, 0.0f));
    text->setTintColor(SColor(255, 0, 255, 0));
    // From x 150 the first letter reaches to 160, the space to 165 and the second letter to 175;
    // the probes at 155, 162, 170 and 180 fall into these stretches and behind them.
    text->setText(w("a a"));
    text->setPosition(core::vector3df(150.0f, 100.0f, 0.0f));

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 40, 40, 40)));
    CQuadBatch2D* batch = driver->getQuadBatch();
    batch->flush();
    batch->begin();
    // The order matters: glass blends with whatever is already there, so red has to come first.
    draw(red.get());
    draw(glass.get());
    draw(text.get());
    batch->end();
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    // The rectangle is given in window pixels, so the world matrix must be the identity whatever
    // was drawn before.
    driver->setTransform(ETS_WORLD, core::getIdentityMatrix());
    driver->draw2DRectangle(SColor(255, 255, 255, 0), core::recti(250, 200, 300, 230));

    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    auto file = core::adopt<io::IWriteFile>(fileSystem->createAndWriteFile(w("picture.png")));
    ASSERT_NE(file.get(), nullptr);
    EXPECT_TRUE(content::getImageCodecManager()->writeImageFile(shot.get(), file.get()));
    file.reset();

    expectNear(shot->getPixel(5, 5), SColor(255, 40, 40, 40));      // background
    expectNear(shot->getPixel(25, 40), SColor(255, 255, 0, 0));     // red alone
    // Glass weighs 128 / 255, about 0.5, which leaves 255 * 127 / 255 = 127 of the red and adds
    // 128 of blue.
    expectNear(shot->getPixel(45, 40), SColor(255, 127, 0, 128));   // glass over red
    // The grey 40 shrinks to 20 in each channel, and blue gains 128, which gives about 148 and is
    // near enough to 147.
    expectNear(shot->getPixel(60, 40), SColor(255, 20, 20, 147));   // glass over the background
    expectNear(shot->getPixel(155, 110), SColor(255, 0, 255, 0));   // first glyph
    expectNear(shot->getPixel(162, 110), SColor(255, 40, 40, 40));  // the space, 5 wide
    expectNear(shot->getPixel(170, 110), SColor(255, 0, 255, 0));   // second glyph
    expectNear(shot->getPixel(180, 110), SColor(255, 40, 40, 40));  // after the text
    expectNear(shot->getPixel(275, 215), SColor(255, 255, 255, 0)); // rectangle
    shot.reset();
    EXPECT_TRUE(driver->endScene());

    // The remaining references end with the test body, which is still before TearDown clears the
    // manager.
    red.reset();
    glass.reset();
}
} // namespace
