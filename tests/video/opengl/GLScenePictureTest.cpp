/*
 * Two end-to-end checks of scene drawing through an OpenGL device. Each writes small PNG and XML
 * files, loads them as scene trees through the device's content manager, draws them with a scene
 * manager and reads pixels back from a screenshot. The first compares chosen pixels with colours
 * worked out by hand. The second compares whole frames with each other: a frame drawn live is the
 * reference for frames that reuse a held picture. Files must be written before the content that
 * names them is loaded, and a live reference must be taken for the same scene state and screen
 * size as the frame it judges.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentServices.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/io/FileSystem.h"
#include "engine/io/WriteFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TextNode.h"
#include "engine/video/ImageCodecManager.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/video/opengl/GLTestWindow.h"

using namespace ketra;
using namespace ketra::video;
using content::test::w;

namespace
{
// Both sprites use 32 by 32 atlas areas, so red covers x 20 to 51 and glass x 36 to 67, both on
// rows 30 to 61. They overlap for x 36 to 51, which gives the pixel checks a red-only, a blended
// and a glass-only region. Moving either sprite means recomputing those checks.
const char* const kScene = R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <Uses><AtlasTextureCollection Value="atlas.xml"/></Uses>
  <Properties>
    <string Name="Name" Value="picture"/>
    <vector3d Name="Bounds" Value="320;240;0"/>
  </Properties>
  <SceneNode Type="SpriteNode">
    <Properties><vector3d Name="Position" Value="20;30;1"/><atlasTexture Name="AtlasTexture" Value="red"/></Properties>
  </SceneNode>
  <SceneNode Type="SpriteNode">
    <Properties><vector3d Name="Position" Value="36;30;2"/><atlasTexture Name="AtlasTexture" Value="glass"/></Properties>
  </SceneNode>
</SceneNode>
)";

// Fills an image by calling pixel(x, y) for each position, then encodes it to path. The ASSERT
// inside returns only from this helper, so a file that can't be created marks the test as failed
// but the caller still runs on.
template <class F>
void writePng(io::IFileSystem* fileSystem, const char* path, s32 width, s32 height, F pixel)
{
    auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(width, height)));
    for (s32 y = 0; y < height; ++y)
        for (s32 x = 0; x < width; ++x)
            image->setPixel(static_cast<u32>(x), static_cast<u32>(y), pixel(x, y));
    auto file = core::adopt<io::IWriteFile>(fileSystem->createAndWriteFile(w(path)));
    ASSERT_NE(file.get(), nullptr) << path;
    EXPECT_TRUE(content::getImageCodecManager()->writeImageFile(image.get(), file.get()));
}

// A 320 by 240 window with the OpenGL driver, or null.
core::ref_ptr<CKetraDevice> openGLDevice()
{
    SKetraCreationParameters parameters;
    parameters.driverType = EDT_OPENGL;
    // The size equals the 320;240 bounds in the scene files, and the pixel checks read scene
    // positions directly as screen pixels.
    parameters.windowSize = core::dimension2du(320, 240);
    parameters.bits = 32;
    return core::adopt(createDeviceWin32(parameters));
}
} // namespace

// The whole way of a frame: the device makes the window and the OpenGL
// driver, its content manager reads a scene file with its atlas collection,
// a scene manager draws the tree, and the screenshot shows the result.
TEST(GLScenePicture, SceneFileDrawnThroughDeviceAndSceneManager)
{
    ketra::video::test::keepSystemGLModulesLoaded();
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    content::test::CDataFolder data("gl-scene");

    auto device = openGLDevice();
    ASSERT_NE(device.get(), nullptr);
    IVideoDriver* driver = device->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->getDriverType(), EDT_OPENGL);

    io::IFileSystem* fileSystem = device->getFileSystem();
    // The left half is opaque red and the right half is blue with alpha 128, matching the two
    // areas cut out by atlas.xml below.
    writePng(fileSystem, "atlas.png", 64, 32,
             [](s32 x, s32) { return x < 32 ? SColor(255, 255, 0, 0) : SColor(128, 0, 0, 255); });
    data.write("atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                            "<t n=\"red\" r=\"0 0 32 32\"/><t n=\"glass\" r=\"32 0 64 32\"/>"
                            "</AtlasTextureCollection>");
    // Columns 0 to 19 are opaque white, so the tint alone decides the glyph's colour; the rest is
    // fully transparent. The glyph for a lies in the white part and the one for the space starts
    // at x 20, so a space must leave the background untouched.
    writePng(fileSystem, "page.png", 32, 32,
             [](s32 x, s32) { return x < 20 ? SColor(255, 255, 255, 255) : SColor(0, 0, 0, 0); });
    data.write("small.kfnt", "<Font Type=\"Bitmap\">\n  <Texture Filename=\"page.png\"/>\n"
                             "  <c c=\"a\" r=\"0 0 10 20\"/>\n  <c c=\" \" r=\"20 0 25 20\"/>\n</Font>\n");
    data.write("picture.kscn", kScene);

    auto manager = core::adopt(device->createContentManager());
    ASSERT_NE(manager.get(), nullptr);
    auto loaded = core::adopt(manager->getContent(content::CT_SCENE_NODE, w("picture.kscn"), false));
    // A borrowed pointer that is valid while loaded holds the tree. The cast also gives null when
    // loading returned null, so the one check below covers both failures.
    scene::CSceneNode* sceneNode = dynamic_cast<scene::CSceneNode*>(loaded.get());
    ASSERT_NE(sceneNode, nullptr);
    ASSERT_EQ(sceneNode->getChildCount(), 2u);

    // A text with a bitmap font, added to the loaded tree.
    auto text = core::adopt(new scene::CTextNode(content::SContentRef(manager.get(), w("")), sceneNode, nullptr));
    text->setFontByName(w("small.kfnt"));
    text->setBounds(core::vector3df(100.0f, 40.0f, 0.0f));
    text->setTintColor(SColor(255, 0, 255, 0));
    text->setText(w("a a"));
    text->setPosition(core::vector3df(150.0f, 100.0f, 3.0f));
    // Drops only the test's own reference. The node was built with sceneNode as its parent and
    // must still be drawn, as the green pixels checked later show.
    text.reset();

    auto scenes = core::adopt(device->createSceneManager());
    ASSERT_NE(scenes.get(), nullptr);
    ASSERT_TRUE(scenes->setScene(sceneNode));

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 40, 40, 40)));
    scenes->renderAll(driver);
    // The rectangle is drawn straight through the driver, so material and world transform are set
    // first; otherwise it would depend on whatever state the scene left behind. With depth testing
    // off and an identity transform, its coordinates are plain screen positions.
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    driver->setTransform(ETS_WORLD, core::getIdentityMatrix());
    driver->draw2DRectangle(SColor(255, 255, 255, 0), core::recti(250, 200, 300, 230));
    // Taken while the frame is still open, since the contents of an OpenGL back buffer are
    // undefined after a swap.
    auto shot = core::adopt(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    auto file = core::adopt<io::IWriteFile>(fileSystem->createAndWriteFile(w("picture.png")));
    ASSERT_NE(file.get(), nullptr);
    EXPECT_TRUE(content::getImageCodecManager()->writeImageFile(shot.get(), file.get()));
    file.reset();

    // Allows a difference of 3 per channel for blend rounding and ignores alpha. The larger value
    // comes first in the subtraction because unsigned channels would wrap below zero.
    auto expectNear = [](SColor actual, SColor expected) {
        auto close = [](u32 a, u32 b) { return (a > b ? a - b : b - a) <= 3; };
        EXPECT_TRUE(close(actual.getRed(), expected.getRed()) && close(actual.getGreen(), expected.getGreen()) &&
                    close(actual.getBlue(), expected.getBlue()))
            << std::hex << "actual 0x" << actual.color << " expected 0x" << expected.color;
    };
    expectNear(shot->getPixel(5, 5), SColor(255, 40, 40, 40));
    expectNear(shot->getPixel(25, 40), SColor(255, 255, 0, 0));
    // Glass over red: red keeps 255 * 127 / 255 = 127 and blue gains 255 * 128 / 255 = 128.
    expectNear(shot->getPixel(45, 40), SColor(255, 127, 0, 128));
    // Glass over the background of 40: red and green become 40 * 127 / 255, about 20, and blue
    // about 128 + 20 = 148, within the tolerance of 147.
    expectNear(shot->getPixel(60, 40), SColor(255, 20, 20, 147));
    // The text starts at x 150 with advances of 10, 5 and 10, so the letters cover 150 to 159 and
    // 165 to 174. The probes at 155 and 170 hit letters, and 162 falls in the space between them.
    expectNear(shot->getPixel(155, 110), SColor(255, 0, 255, 0));
    expectNear(shot->getPixel(162, 110), SColor(255, 40, 40, 40));
    expectNear(shot->getPixel(170, 110), SColor(255, 0, 255, 0));
    expectNear(shot->getPixel(275, 215), SColor(255, 255, 255, 0));
    shot.reset();
    EXPECT_TRUE(driver->endScene());

    scenes.reset();
    loaded.reset();
    manager->clearCache();
}

namespace
{
// The veil's bounds fill the whole 320 by 240 screen with half-transparent glass, so what lies
// beneath shows through everywhere and an error in a held picture reaches the final pixels. The
// red sprite is a later sibling at a higher z, so the frame also has content that is not under the
// veil.
const char* const kNotice = R"(<?xml version="1.0"?>
<SceneNode Type="SceneNode">
  <Uses><AtlasTextureCollection Value="atlas.xml"/></Uses>
  <Properties>
    <string Name="Name" Value="notice"/>
    <vector3d Name="Position" Value="0;0;100"/>
    <vector3d Name="Bounds" Value="320;240;0"/>
  </Properties>
  <SceneNode Type="SpriteNode">
    <Properties>
      <string Name="Name" Value="Veil"/>
      <vector3d Name="Bounds" Value="320;240;0"/>
      <int Name="ImageStretchX" Value="1"/>
      <int Name="ImageStretchY" Value="1"/>
      <atlasTexture Name="AtlasTexture" Value="glass"/>
    </Properties>
  </SceneNode>
  <SceneNode Type="SpriteNode">
    <Properties><vector3d Name="Position" Value="200;150;1"/><atlasTexture Name="AtlasTexture" Value="red"/></Properties>
  </SceneNode>
</SceneNode>
)";

// Holds borrowed pointers; both must be set and outlive the struct, as frame() uses them
// unchecked.
struct SFrameShots
{
    scene::CSceneManager* scenes = nullptr;
    IVideoDriver* driver = nullptr;

    // Draws one complete frame and returns its screenshot, which callers may also drop when they
    // only want the frame to bring the scene manager's state up to date. It uses EXPECT because
    // ASSERT can't be used in a function that returns a value.
    core::ref_ptr<CImageBuffer> frame()
    {
        EXPECT_TRUE(driver->beginScene(true, true, SColor(0, 255, 255, 255)));
        scenes->renderAll(driver);
        auto shot = core::adopt(driver->createScreenShot());
        EXPECT_TRUE(driver->endScene());
        return shot;
    }
};

// Counts pixels whose colour differs at all, with no tolerance. The mask drops the alpha byte, so
// 0x80ff0000 and 0xffff0000 count as equal. The size comes from a alone, so b must be at least as
// large, and neither may be null.
u32 differingPixels(const CImageBuffer* a, const CImageBuffer* b)
{
    const core::dimension2di size = a->getDimension();
    u32 differing = 0;
    for (s32 y = 0; y < size.height; ++y)
        for (s32 x = 0; x < size.width; ++x)
            differing += (a->getPixel(static_cast<u32>(x), static_cast<u32>(y)).color & 0xffffff) !=
                         (b->getPixel(static_cast<u32>(x), static_cast<u32>(y)).color & 0xffffff);
    return differing;
}
} // namespace

// A notice's veil over a scene that stands still: what lies under the veil
// is drawn once into a picture, and the frames built on it are the live
// frames pixel for pixel; a node beneath that moves has it drawn again, and
// the scene beneath is paused only while the picture stands.
TEST(GLScenePicture, HeldPictureUnderAVeilShowsTheLiveFrame)
{
    ketra::video::test::keepSystemGLModulesLoaded();
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    content::test::CDataFolder data("gl-scene-held");

    auto device = openGLDevice();
    ASSERT_NE(device.get(), nullptr);
    IVideoDriver* driver = device->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    // Asked only once a driver exists, because support depends on the driver in use.
    if (!driver->queryFeature(EVDF_FRAMEBUFFER_OBJECT))
        GTEST_SKIP() << "no frame-buffer textures";

    io::IFileSystem* fileSystem = device->getFileSystem();
    // Green rises by 8 per row, up to 248 on row 31, so a picture shifted by a single row still
    // differs after the veil has roughly halved the step to 4.
    writePng(fileSystem, "atlas.png", 64, 32, [](s32 x, s32 y) {
        return x < 32 ? SColor(255, 255, static_cast<u32>(y * 8), 0) : SColor(128, 0, 0, 255);
    });
    data.write("atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                            "<t n=\"red\" r=\"0 0 32 32\"/><t n=\"glass\" r=\"32 0 64 32\"/>"
                            "</AtlasTextureCollection>");
    data.write("picture.kscn", kScene);
    data.write("notice.kscn", kNotice);

    auto manager = core::adopt(device->createContentManager());
    auto levelContent = core::adopt(manager->getContent(content::CT_SCENE_NODE, w("picture.kscn"), false));
    auto noticeContent = core::adopt(manager->getContent(content::CT_SCENE_NODE, w("notice.kscn"), false));
    auto* level = dynamic_cast<scene::CSceneNode*>(levelContent.get());
    auto* notice = dynamic_cast<scene::CSceneNode*>(noticeContent.get());
    ASSERT_TRUE(level && notice);
    scene::CBaseNode* veil = notice->findChild(core::NameId("Veil"), 1);
    ASSERT_NE(veil, nullptr);

    auto scenes = core::adopt(device->createSceneManager());
    ASSERT_TRUE(scenes->setScene(level));
    ASSERT_TRUE(scenes->openScene(level, notice, core::NameId(), core::NameId(), true));
    // Runs updates until the opening has settled, but at most ten, so a transition that never ends
    // fails the assertion below instead of hanging the test.
    for (u32 i = 0; i < 10 && (scenes->getTransitionCount() || scenes->getQueuedEventCount()); ++i)
        scenes->update(0);
    ASSERT_EQ(scenes->getTransitionCount(), 0u);
    core::CTaskScheduler* levelScheduler = scenes->getSceneScheduler(level);
    ASSERT_NE(levelScheduler, nullptr);

    SFrameShots shots{scenes.get(), driver};
    // The reference frame, taken before any picture is held.
    const auto live = shots.frame();
    ASSERT_NE(live.get(), nullptr);
    EXPECT_FALSE(scenes->isShowingHeldPicture());

    scenes->holdPictureUnder(veil);
    for (u32 frame = 0; frame < 3; ++frame)
    {
        const auto held = shots.frame();
        ASSERT_NE(held.get(), nullptr);
        EXPECT_TRUE(scenes->isShowingHeldPicture());
        EXPECT_EQ(differingPixels(live.get(), held.get()), 0u) << "frame " << frame;
    }
    // Three frames but one drawing: the first made the picture and the other two reused it.
    EXPECT_EQ(scenes->getHeldPictureDrawCount(), 1u);
    EXPECT_FALSE(levelScheduler->isEnabled());

    // A node beneath moves: the picture is drawn again and shows it.
    scene::CBaseNode* sprite = level->getChild(0);
    // Moves the red sprite from 20;30 to 60;80, which must make the held picture out of date.
    sprite->setPosition(core::vector3df(60.0f, 80.0f, 1.0f));
    const auto moved = shots.frame();
    EXPECT_EQ(scenes->getHeldPictureDrawCount(), 2u);
    // Letting go of the picture enables the scheduler at once, without waiting for another frame.
    scenes->holdPictureUnder(nullptr);
    EXPECT_TRUE(levelScheduler->isEnabled());
    const auto movedLive = shots.frame();
    EXPECT_FALSE(scenes->isShowingHeldPicture());
    EXPECT_EQ(differingPixels(moved.get(), movedLive.get()), 0u);
    // Guards the comparison above: without it, two frames that both missed the move would still
    // match.
    EXPECT_NE(differingPixels(live.get(), movedLive.get()), 0u);

    // A smaller screen: a picture of its size, drawn again.
    driver->OnResize(core::dimension2du(240, 180));
    // A new reference is needed because the earlier shots have the old size and can't be compared.
    const auto smallLive = shots.frame();
    scenes->holdPictureUnder(veil);
    // Read after the hold and before the frame, so the one extra drawing can only come from that
    // frame.
    const u32 drawsBefore = scenes->getHeldPictureDrawCount();
    const auto smallHeld = shots.frame();
    EXPECT_TRUE(scenes->isShowingHeldPicture());
    EXPECT_EQ(scenes->getHeldPictureDrawCount(), drawsBefore + 1);
    EXPECT_EQ(differingPixels(smallLive.get(), smallHeld.get()), 0u);

    // A scene over the notice keeps the frames live and the scene beneath
    // playing, until it closes.
    auto over = core::adopt(new scene::CSceneNode(content::SContentRef(), nullptr, nullptr));
    ASSERT_TRUE(scenes->openScene(notice, over.get(), core::NameId(), core::NameId(), true));
    for (u32 i = 0; i < 10 && (scenes->getTransitionCount() || scenes->getQueuedEventCount()); ++i)
        scenes->update(0);
    // The image is dropped; the frame is drawn so that the state read next reflects the newly
    // opened scene.
    shots.frame();
    EXPECT_FALSE(scenes->isShowingHeldPicture());
    EXPECT_TRUE(levelScheduler->isEnabled());
    ASSERT_TRUE(scenes->closeScenes(over.get(), notice));
    // Closing also has to wait for pending removals, where opening waited for queued events.
    for (u32 i = 0; i < 10 && (scenes->getTransitionCount() || scenes->getPendingRemovalCount()); ++i)
        scenes->update(0);
    shots.frame();
    EXPECT_TRUE(scenes->isShowingHeldPicture());
    EXPECT_FALSE(levelScheduler->isEnabled());

    // The notice closes: its way out is drawn live, and once it has left
    // the picture goes and the scene beneath plays again.
    ASSERT_TRUE(scenes->closeScenes(notice, level));
    // Drawn before any update, so the notice is still on its way out and the frame must already be
    // live.
    shots.frame();
    EXPECT_FALSE(scenes->isShowingHeldPicture());
    for (u32 i = 0; i < 10 && (scenes->getTransitionCount() || scenes->getPendingRemovalCount()); ++i)
        scenes->update(0);
    // A null parent proves that the notice has really left the tree; the next frame is then the
    // first one without it.
    ASSERT_EQ(notice->getParent(), nullptr);
    shots.frame();
    EXPECT_EQ(scenes->getPictureBackdrop(), nullptr);
    EXPECT_TRUE(levelScheduler->isEnabled());

    // The scene manager goes first, then the loaded trees, and the cache is cleared last, once the
    // test has given up its own references. The raw pointers level, notice, veil and sprite must
    // not be used from here on.
    scenes.reset();
    levelContent.reset();
    noticeContent.reset();
    manager->clearCache();
}
