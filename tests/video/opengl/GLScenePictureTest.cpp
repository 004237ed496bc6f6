#include <gtest/gtest.h>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentServices.h"
#include "engine/core/RefPtr.h"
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

    SKetraCreationParameters parameters;
    parameters.driverType = EDT_OPENGL;
    parameters.windowSize = core::dimension2du(320, 240);
    parameters.bits = 32;
    auto device = core::adopt(createDeviceWin32(parameters));
    ASSERT_NE(device.get(), nullptr);
    IVideoDriver* driver = device->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->getDriverType(), EDT_OPENGL);

    io::IFileSystem* fileSystem = device->getFileSystem();
    writePng(fileSystem, "atlas.png", 64, 32,
             [](s32 x, s32) { return x < 32 ? SColor(255, 255, 0, 0) : SColor(128, 0, 0, 255); });
    data.write("atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                            "<t n=\"red\" r=\"0 0 32 32\"/><t n=\"glass\" r=\"32 0 64 32\"/>"
                            "</AtlasTextureCollection>");
    writePng(fileSystem, "page.png", 32, 32,
             [](s32 x, s32) { return x < 20 ? SColor(255, 255, 255, 255) : SColor(0, 0, 0, 0); });
    data.write("small.kfnt", "<Font Type=\"Bitmap\">\n  <Texture Filename=\"page.png\"/>\n"
                             "  <c c=\"a\" r=\"0 0 10 20\"/>\n  <c c=\" \" r=\"20 0 25 20\"/>\n</Font>\n");
    data.write("picture.kscn", kScene);

    auto manager = core::adopt(device->createContentManager());
    ASSERT_NE(manager.get(), nullptr);
    auto loaded = core::adopt(manager->getContent(content::CT_SCENE_NODE, w("picture.kscn"), false));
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
    text.reset();

    auto scenes = core::adopt(device->createSceneManager());
    ASSERT_NE(scenes.get(), nullptr);
    ASSERT_TRUE(scenes->setScene(sceneNode));

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 40, 40, 40)));
    scenes->renderAll(driver);
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    driver->setTransform(ETS_WORLD, core::getIdentityMatrix());
    driver->draw2DRectangle(SColor(255, 255, 255, 0), core::recti(250, 200, 300, 230));
    auto shot = core::adopt(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    auto file = core::adopt<io::IWriteFile>(fileSystem->createAndWriteFile(w("picture.png")));
    ASSERT_NE(file.get(), nullptr);
    EXPECT_TRUE(content::getImageCodecManager()->writeImageFile(shot.get(), file.get()));
    file.reset();

    auto expectNear = [](SColor actual, SColor expected) {
        auto close = [](u32 a, u32 b) { return (a > b ? a - b : b - a) <= 3; };
        EXPECT_TRUE(close(actual.getRed(), expected.getRed()) && close(actual.getGreen(), expected.getGreen()) &&
                    close(actual.getBlue(), expected.getBlue()))
            << std::hex << "actual 0x" << actual.color << " expected 0x" << expected.color;
    };
    expectNear(shot->getPixel(5, 5), SColor(255, 40, 40, 40));
    expectNear(shot->getPixel(25, 40), SColor(255, 255, 0, 0));
    expectNear(shot->getPixel(45, 40), SColor(255, 127, 0, 128));
    expectNear(shot->getPixel(60, 40), SColor(255, 20, 20, 147));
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
