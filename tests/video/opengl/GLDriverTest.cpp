#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "engine/content/ImageTexture.h"
#include "engine/device/CreationParameters.h"
#include "engine/platform/Window.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLExtensionSet.h"

using namespace ketra;
using namespace ketra::video;

// The system's OpenGL driver keeps a little memory it never frees; keeping
// its modules loaded lets the leak checker name (and skip) them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libgallium\n";
}

namespace
{
void keepSystemGLModulesLoaded()
{
    static const bool done = [] {
        for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
        return true;
    }();
    (void)done;
}

// A window with an OpenGL driver on it, for one test.
class GLDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keepSystemGLModulesLoaded();
        if (!std::getenv("DISPLAY") || !platform::initVideo())
            GTEST_SKIP() << "no display";
        videoStarted = true;
        platform::SWindowDescription description;
        description.title = "GL driver test";
        description.width = 320;
        description.height = 240;
        description.opengl = true;
        window = platform::CWindow::create(description);
        ASSERT_NE(window, nullptr) << platform::getLastError();

        SKetraCreationParameters parameters;
        parameters.driverType = EDT_OPENGL;
        parameters.windowSize = core::dimension2du(320, 240);
        parameters.bits = 32;
        parameters.windowHandle = window;
        testing::internal::CaptureStdout();
        driver = createOpenGLDriver(parameters, nullptr);
        startLog = testing::internal::GetCapturedStdout();
        ASSERT_NE(driver, nullptr) << startLog;
        gl = static_cast<CGLDriver*>(driver);
    }

    void TearDown() override
    {
        for (scene::SImageTexture* image : images)
            image->drop();
        if (driver)
            driver->drop();
        delete window;
        if (videoStarted)
            platform::shutdownVideo();
    }

    // A texture of 4x4 pixels: left half opaque red, right half
    // half-transparent blue.
    scene::SImageTexture* makeTexture()
    {
        CImageBuffer* image = new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(4, 4));
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                image->setPixel(x, y, x < 2 ? SColor(255, 255, 0, 0) : SColor(128, 0, 0, 255));
        ITexture* texture = driver->createDeviceTexture(image);
        image->drop();
        scene::SImageTexture* result = new scene::SImageTexture(content::SContentRef(), u"test.png", texture);
        texture->drop();
        images.push_back(result);
        return result;
    }

    // The screen pixel at (x, y), counted from the upper-left corner.
    SColor probe(CImageBuffer* shot, u32 x, u32 y)
    {
        return shot->getPixel(x, y);
    }

    static void expectNear(SColor actual, SColor expected, u32 tolerance = 3)
    {
        auto close = [&](u32 a, u32 b) { return (a > b ? a - b : b - a) <= tolerance; };
        EXPECT_TRUE(close(actual.getRed(), expected.getRed()) && close(actual.getGreen(), expected.getGreen()) &&
                    close(actual.getBlue(), expected.getBlue()))
            << std::hex << "actual 0x" << actual.color << " expected 0x" << expected.color;
    }

    bool videoStarted = false;
    platform::CWindow* window = nullptr;
    IVideoDriver* driver = nullptr;
    CGLDriver* gl = nullptr;
    std::string startLog;
    std::vector<scene::SImageTexture*> images;
};

CRenderMaterial spriteMaterial(scene::SImageTexture* texture)
{
    CRenderMaterial material;
    material.materialType = EMT_SPRITE_COLOR_MODULATE;
    material.layerCount = 1;
    material.layers[0].texture = texture;
    material.layers[0].textureWrap = ETC_CLAMP;
    material.layers[0].bilinearFilter = 0;
    material.gouraudShading = 0;
    material.lighting = 0;
    material.zWriteEnable = 0;
    material.zBuffer = 0;
    return material;
}

SQuad2D quadAt(const CRenderMaterial* material, f32 x1, f32 y1, f32 x2, f32 y2, SColor color = SColor(0xFFFFFFFF))
{
    SQuad2D quad;
    quad.material = material;
    quad.vertices[0] = SVertex(x1, y1, 0.0f, color, 0.0f, 0.0f);
    quad.vertices[1] = SVertex(x2, y1, 0.0f, color, 1.0f, 0.0f);
    quad.vertices[2] = SVertex(x2, y2, 0.0f, color, 1.0f, 1.0f);
    quad.vertices[3] = SVertex(x1, y2, 0.0f, color, 0.0f, 1.0f);
    return quad;
}
} // namespace

TEST(GLExtensionSet, VersionAndExtensionTexts)
{
    EXPECT_EQ(CGLExtensionSet::parseVersion("2.1.2 NVIDIA 1.2"), 201);
    EXPECT_EQ(CGLExtensionSet::parseVersion("1.1"), 101);
    EXPECT_EQ(CGLExtensionSet::parseVersion("4.5 (Compatibility Profile) Mesa"), 405);
    EXPECT_EQ(CGLExtensionSet::parseVersion(nullptr), 0);

    CGLExtensionSet set;
    set.setExtensionsFromText("GL_ARB_multitexture  GL_EXT_framebuffer_object GL_ARB_multitexture_x GL_FOO");
    for (u32 i = 0; i < KGL_EXTENSION_COUNT; ++i)
        EXPECT_EQ(set.has(i), i == KGL_ARB_multitexture || i == KGL_EXT_framebuffer_object) << getGLExtensionName(i);
}

TEST_F(GLDriverTest, StartsAndNamesItself)
{
    EXPECT_EQ(driver->getDriverType(), EDT_OPENGL);
    const core::stringc name(core::stringw(driver->getName()));
    EXPECT_EQ(name.subString(0, 7), core::stringc("OpenGL "));
    EXPECT_EQ(name.findFirst('('), -1);
    EXPECT_NE(startLog.find("Using renderer: OpenGL "), std::string::npos) << startLog;
    EXPECT_NE(startLog.find("GLSL version: "), std::string::npos) << startLog;
    EXPECT_NE(startLog.find("OpenGL driver version is 1.2 or better."), std::string::npos);
    EXPECT_EQ(driver->getMaximalPrimitiveCount(), 65535u);
    EXPECT_TRUE(driver->queryFeature(EVDF_FRAMEBUFFER_OBJECT));
    driver->setFeatureEnabled(EVDF_FRAMEBUFFER_OBJECT, false);
    EXPECT_FALSE(driver->queryFeature(EVDF_FRAMEBUFFER_OBJECT));
    driver->setFeatureEnabled(EVDF_FRAMEBUFFER_OBJECT, true);

    // Renderers of the fixed-function types; the others are fillers.
    EXPECT_EQ(driver->getMaterialRendererCount(), 27u);
    EXPECT_NE(driver->getMaterialRenderer(EMT_SPRITE_COLOR_MODULATE), nullptr);
    EXPECT_TRUE(driver->getMaterialRenderer(EMT_SPRITE_COLOR_MODULATE)->isTransparent());
    EXPECT_EQ(driver->getMaterialRenderer(EMT_LIGHTMAP), nullptr);
    EXPECT_STREQ(driver->getMaterialRendererName(EMT_LIGHTMAP), "null");
    EXPECT_STREQ(driver->getMaterialRendererName(EMT_TRANSPARENT_VERTEX_ALPHA), "trans_vertex_alpha");

    driver->setViewPort(core::recti(-5, -5, 10000, 10000));
    EXPECT_EQ(driver->getViewPort(), core::recti(0, 0, 320, 240));
    EXPECT_TRUE(driver->setRenderTargetByType(ERT_FRAME_BUFFER, true, true, SColor(0)));
    EXPECT_FALSE(driver->setRenderTargetByType(ERT_RENDER_TEXTURE, true, true, SColor(0)));
    EXPECT_FALSE(driver->setRenderTargetByType(ERT_STEREO_LEFT_BUFFER, true, true, SColor(0)));
}

TEST_F(GLDriverTest, DrawsRectanglesSpritesAndBlendedSprites)
{
    scene::SImageTexture* texture = makeTexture();
    const CRenderMaterial sprite = spriteMaterial(texture);
    CRenderMaterial tinted = sprite;
    tinted.additiveBlending = 0;

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 64, 0)));
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    driver->setTransform(ETS_WORLD, core::getIdentityMatrix());
    driver->draw2DRectangle(SColor(255, 255, 255, 0), core::recti(0, 0, 40, 40));

    CQuadBatch2D* batch = driver->getQuadBatch();
    batch->flush();
    batch->begin();
    batch->addQuad(quadAt(&sprite, 100, 100, 140, 140));                       // opaque red | translucent blue
    batch->addQuad(quadAt(&sprite, 200, 100, 240, 140, SColor(255, 0, 255, 0))); // tinted green
    batch->end();
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 0u); // counted at endScene

    CImageBuffer* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getColorFormat(), ECF_R8G8B8);
    expectNear(probe(shot, 20, 20), SColor(255, 255, 255, 0));   // the yellow rectangle
    expectNear(probe(shot, 300, 200), SColor(255, 0, 64, 0));    // the clear colour
    expectNear(probe(shot, 105, 120), SColor(255, 255, 0, 0));   // opaque red texels
    expectNear(probe(shot, 135, 120), SColor(255, 0, 32, 128));  // blue at alpha 128 over dark green
    expectNear(probe(shot, 205, 120), SColor(255, 0, 0, 0));     // red modulated by green
    shot->drop();
    EXPECT_TRUE(driver->endScene());
    // The rectangle is an immediate quad; the batch drew two quads.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 4u);
}

TEST_F(GLDriverTest, RenderTargetTextures)
{
    ITexture* target = driver->addRenderTargetTexture(core::dimension2di(64, 32), ECF_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isRenderTarget());
    EXPECT_FALSE(target->hasMipMaps());
    EXPECT_EQ(target->getSize(), core::dimension2di(64, 32));
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));

    ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(255, 10, 20, 30)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(64, 32));
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    driver->draw2DRectangle(SColor(255, 200, 0, 0), core::recti(0, 0, 16, 8));
    ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false, SColor(0)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(320, 240));

    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    const u32 perRow = target->getPitch() / 4;
    // Row 0 is the top row of what was drawn.
    expectNear(SColor(pixels[2 * perRow + 2]), SColor(255, 200, 0, 0));
    expectNear(SColor(pixels[20 * perRow + 40]), SColor(255, 10, 20, 30));
    target->unlock();
    target->drop();
}

TEST_F(GLDriverTest, TexturesKeepTheirImageAndMipMaps)
{
    CImageBuffer* image = new CImageBuffer(content::SContentRef(), ECF_R8G8B8, core::dimension2di(5, 3));
    image->fill(SColor(255, 1, 2, 3));
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 5; ++x)
            image->setPixel(x, y, SColor(255, 10 * x, 20 * y, 7));
    ITexture* texture = driver->createDeviceTexture(image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getOriginalSize(), core::dimension2di(5, 3));
    EXPECT_TRUE(texture->hasMipMaps());
    EXPECT_EQ(texture->getImage(), image);
    EXPECT_EQ(texture->getDriverType(), EDT_OPENGL);
    const u8* pixels = static_cast<const u8*>(texture->lock(true));
    ASSERT_NE(pixels, nullptr);
    const u32 pitch = texture->getPitch();
    // Locked pixels are A8R8G8B8: bytes blue, green, red, alpha.
    EXPECT_EQ(pixels[1 * pitch + 4 * 4 + 2], 40);
    EXPECT_EQ(pixels[1 * pitch + 4 * 4 + 1], 20);
    EXPECT_EQ(pixels[1 * pitch + 4 * 4 + 0], 7);
    texture->unlock();
    texture->dropImage();
    EXPECT_EQ(texture->getImage(), nullptr);
    texture->drop();

    driver->setTextureCreationFlag(ETCF_DISCARD_IMAGE, true);
    ITexture* discarded = driver->createDeviceTexture(image);
    EXPECT_EQ(discarded->getImage(), nullptr);
    discarded->drop();
    image->drop();
}

namespace
{
class CColorCallback : public IShaderCallback
{
public:
    void OnSetConstants(IMaterialRendererServices* services, s32) override
    {
        const f32 color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        accepted = services->setPixelShaderConstant("tint", color, 4);
        rejected = services->setPixelShaderConstant("missing", color, 4);
    }
    bool accepted = false;
    bool rejected = true;
};
} // namespace

TEST_F(GLDriverTest, ShaderMaterials)
{
    IGPUProgrammingServices* gpu = driver->getGPUProgrammingServices();
    ASSERT_NE(gpu, nullptr);

    testing::internal::CaptureStdout();
    EXPECT_EQ(gpu->addShaderMaterial("!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n", nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(gpu->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n", nullptr, 0, 0), -1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Pixel shader compilation failed at position "), std::string::npos) << log;

    const u32 before = driver->getMaterialRendererCount();
    const s32 assembler = gpu->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n",
                                                 nullptr, EMT_SOLID, 0);
    EXPECT_EQ(assembler, static_cast<s32>(before));

    CColorCallback* callback = new CColorCallback();
    const s32 glsl = gpu->addHighLevelShaderMaterial(
        "void main() { gl_Position = ftransform(); }", "main", 0,
        "uniform vec4 tint; void main() { gl_FragColor = tint; }", "main", 0, callback, EMT_SOLID, 0);
    ASSERT_EQ(glsl, static_cast<s32>(before) + 1);
    EXPECT_EQ(driver->getMaterialRendererCount(), before + 2);

    testing::internal::CaptureStdout();
    EXPECT_EQ(gpu->addHighLevelShaderMaterial(nullptr, "main", 0, "void main() { gl_FragColor = oops; }", "main", 0,
                                              nullptr, EMT_SOLID, 0),
              -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("GLSL shader failed to compile"), std::string::npos);

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0)));
    CRenderMaterial material;
    material.materialType = glsl;
    material.lighting = 0;
    material.zBuffer = 0;
    driver->setMaterial(material);
    driver->draw2DRectangle(SColor(255, 255, 0, 0), core::recti(10, 10, 50, 50));
    CImageBuffer* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    expectNear(probe(shot, 30, 30), SColor(255, 0, 255, 0));
    shot->drop();
    driver->endScene();
    EXPECT_TRUE(callback->accepted);
    EXPECT_FALSE(callback->rejected);
    callback->drop();
}
