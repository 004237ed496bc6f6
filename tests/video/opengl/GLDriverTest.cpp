/*
 * Checks the OpenGL driver against a live context, from reading version texts to running shaders.
 * Most tests use the GLDriverTest fixture, which supplies the started driver, the log of its start
 * and helpers for textures, quads and colour probes. A drawing test opens a scene, draws, reads
 * the frame back as a screenshot, compares single pixels and only then ends the scene. Texture
 * tests lock pixels or ask OpenGL about the bound texture. The derived fixtures choose their
 * options in the constructor, because SetUp, which runs later, starts the driver.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/platform/GLContext.h"
#include "engine/video/opengl/GLCommon.h"
#include "engine/video/opengl/GLExtensionSet.h"
#include "engine/video/opengl/GLTexture.h"
#include "tests/video/opengl/GLTestWindow.h"

using namespace ketra;
using namespace ketra::video;

// The system's OpenGL driver keeps a little memory it never frees; keeping
// its modules loaded lets the leak checker name (and skip) them.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker finds this function by its exact C name and expects one pattern to a line.
    // A pattern applies when it occurs in a module, function or source file name on the
    // allocation's stack.
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libgallium\n";
}

using namespace ketra::video::test;

TEST(GLExtensionSet, VersionAndExtensionTexts)
{
    // The number is major times 100 plus minor, so "2.1.2" gives 2 * 100 + 1 = 201; a release
    // number and any vendor text behind it are ignored.
    EXPECT_EQ(CGLExtensionSet::parseVersion("2.1.2 NVIDIA 1.2"), 201);
    EXPECT_EQ(CGLExtensionSet::parseVersion("1.1"), 101);
    EXPECT_EQ(CGLExtensionSet::parseVersion("4.5 (Compatibility Profile) Mesa"), 405);
    // A null text counts as version 0, which is below every real version.
    EXPECT_EQ(CGLExtensionSet::parseVersion(nullptr), 0);

    CGLExtensionSet set;
    // The text holds a double space, a name that merely begins with a known one, and an unknown
    // name; none of these may switch on a further entry.
    set.setExtensionsFromText("GL_ARB_multitexture  GL_EXT_framebuffer_object GL_ARB_multitexture_x GL_FOO");
    // Every known extension is checked, not just the two expected ones, so that an entry set by
    // mistake shows up with its name.
    for (u32 i = 0; i < KGL_EXTENSION_COUNT; ++i)
        EXPECT_EQ(set.has(i), i == KGL_ARB_multitexture || i == KGL_EXT_framebuffer_object) << getGLExtensionName(i);
}

TEST(GLDriverCreation, RefusesWithoutAWindow)
{
    SKetraCreationParameters parameters;
    parameters.driverType = EDT_OPENGL;
    // The refusal is reported on standard output, so the capture must start before the call.
    // GetCapturedStdout ends it, and only then may another capture begin.
    testing::internal::CaptureStdout();
    EXPECT_EQ(createOpenGLDriver(parameters, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot create a GL device context."), std::string::npos);
}

TEST_F(GLDriverTest, StartsAndNamesItself)
{
    EXPECT_EQ(driver->getDriverType(), EDT_OPENGL);
    const core::stringc name(core::stringw(driver->getName()));
    EXPECT_EQ(name.subString(0, 7), core::stringc("OpenGL "));
    // findFirst gives -1 when the character does not occur, so the name must hold no parenthesis.
    EXPECT_EQ(name.findFirst('('), -1);
    EXPECT_NE(startLog.find("Using renderer: OpenGL "), std::string::npos) << startLog;
    EXPECT_NE(startLog.find("GLSL version: "), std::string::npos) << startLog;
    EXPECT_NE(startLog.find("OpenGL driver version is 1.2 or better."), std::string::npos);
    // The limit is the highest 16-bit value, 2^16 - 1.
    EXPECT_EQ(driver->getMaximalPrimitiveCount(), 65535u);
    // The switch overrides what the display offers: once it is off, the feature reads as absent
    // although the context has not changed.
    EXPECT_TRUE(driver->queryFeature(EVDF_FRAMEBUFFER_OBJECT));
    driver->setFeatureEnabled(EVDF_FRAMEBUFFER_OBJECT, false);
    EXPECT_FALSE(driver->queryFeature(EVDF_FRAMEBUFFER_OBJECT));
    driver->setFeatureEnabled(EVDF_FRAMEBUFFER_OBJECT, true);

    // Renderers of the fixed-function types; the others are fillers.
    EXPECT_EQ(driver->getMaterialRendererCount(), 27u);
    EXPECT_NE(driver->getMaterialRenderer(EMT_SPRITE_COLOR_MODULATE), nullptr);
    EXPECT_TRUE(driver->getMaterialRenderer(EMT_SPRITE_COLOR_MODULATE)->isTransparent());
    // A material type is an index into the renderer list. A type without a renderer therefore
    // keeps its place as a null entry, so that the types behind it keep their numbers.
    EXPECT_EQ(driver->getMaterialRenderer(EMT_LIGHTMAP), nullptr);
    EXPECT_STREQ(driver->getMaterialRendererName(EMT_LIGHTMAP), "null");
    EXPECT_STREQ(driver->getMaterialRendererName(EMT_TRANSPARENT_VERTEX_ALPHA), "trans_vertex_alpha");

    // The viewport is clipped to the current target, here the 320x240 window, on all four sides.
    driver->setViewPort(core::recti(-5, -5, 10000, 10000));
    EXPECT_EQ(driver->getViewPort(), core::recti(0, 0, 320, 240));
    // This call names a kind of target and has no parameter for a texture, so the render texture
    // kind is refused; setRenderTarget takes the texture itself.
    EXPECT_TRUE(driver->setRenderTargetByType(ERT_FRAME_BUFFER, true, true, SColor(0)));
    EXPECT_FALSE(driver->setRenderTargetByType(ERT_RENDER_TEXTURE, true, true, SColor(0)));
    EXPECT_FALSE(driver->setRenderTargetByType(ERT_STEREO_LEFT_BUFFER, true, true, SColor(0)));
}

TEST_F(GLDriverTest, DrawsRectanglesSpritesAndBlendedSprites)
{
    // The left half is opaque red and the right half blue at alpha 128; the probes near both ends
    // of the first quad depend on it.
    scene::SImageTexture* texture = makeTexture();
    const CRenderMaterial sprite = spriteMaterial(texture);
    CRenderMaterial tinted = sprite;
    tinted.additiveBlending = 0;

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 64, 0)));
    CRenderMaterial plain;
    // Without lighting the vertex colour is drawn as given, and without the depth test no stored
    // depth can reject the rectangle.
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    // With the identity as world matrix, the coordinates of the quads below are plain window
    // pixels.
    driver->setTransform(ETS_WORLD, core::getIdentityMatrix());
    driver->draw2DRectangle(SColor(255, 255, 255, 0), core::recti(0, 0, 40, 40));

    CQuadBatch2D* batch = driver->getQuadBatch();
    batch->flush();
    batch->begin();
    batch->addQuad(quadAt(&sprite, 100, 100, 140, 140));                       // opaque red | translucent blue
    batch->addQuad(quadAt(&sprite, 200, 100, 240, 140, SColor(255, 0, 255, 0))); // tinted green
    batch->end();
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 0u); // counted at endScene

    // The caller owns the screenshot, hence adopt. It is taken before endScene, while the frame is
    // still the one being drawn.
    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    EXPECT_EQ(shot->getColorFormat(), ECF_R8G8B8);
    expectNear(probe(shot.get(), 20, 20), SColor(255, 255, 255, 0));  // the yellow rectangle
    expectNear(probe(shot.get(), 300, 200), SColor(255, 0, 64, 0));   // the clear colour
    expectNear(probe(shot.get(), 105, 120), SColor(255, 255, 0, 0));  // opaque red texels
    // Alpha 128 weighs about 0.5, so green falls from 64 to 64 * 127 / 255 = 32 and blue becomes
    // 255 * 128 / 255 = 128.
    expectNear(probe(shot.get(), 135, 120), SColor(255, 0, 32, 128)); // blue at alpha 128 over dark green
    // Modulation multiplies channel by channel: (255, 0, 0) times (0, 255, 0) leaves black, still
    // opaque.
    expectNear(probe(shot.get(), 205, 120), SColor(255, 0, 0, 0));    // red modulated by green
    shot.reset();
    // Ending the scene publishes the count: two batched quads of two triangles each make 4, and
    // the rectangle adds nothing.
    EXPECT_TRUE(driver->endScene());
    // The rectangle is an immediate quad; the batch drew two quads.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 4u);
}

TEST_F(GLDriverTest, VertexColoursReachTheScreenChannelByChannel)
{
    // Distinct values in every channel, so that any reordering of a vertex
    // colour's bytes shows.
    const SColor colours[] = {SColor(255, 200, 100, 30), SColor(255, 30, 200, 100), SColor(255, 100, 30, 200)};
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    plain.zWriteEnable = 0;

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0)));
    CQuadBatch2D* batch = driver->getQuadBatch();
    batch->begin();
    // The quads are 30 pixels wide and start 40 apart, so they never touch: the second covers x 60
    // to 90 and is probed at its centre, 75.
    for (u32 i = 0; i < 3; ++i)
        batch->addQuad(quadAt(&plain, 20.0f + 40.0f * i, 20.0f, 50.0f + 40.0f * i, 50.0f, colours[i]));
    batch->end();
    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    for (u32 i = 0; i < 3; ++i)
        expectNear(probe(shot.get(), 35 + 40 * i, 35), colours[i]);
    shot.reset();
    EXPECT_TRUE(driver->endScene());
}

TEST_F(GLDriverTest, RenderTargetTextures)
{
    // The returned texture belongs to the caller, so it is adopted and released at the end of the
    // test.
    auto target = core::adopt<ITexture>(driver->addRenderTargetTexture(core::dimension2di(64, 32), ECF_A8R8G8B8));
    ASSERT_NE(target.get(), nullptr);
    EXPECT_TRUE(target->isRenderTarget());
    // A render target has a single level even though the creation flag asks for mip maps, and that
    // flag must still read true after the target is made.
    EXPECT_FALSE(target->hasMipMaps());
    EXPECT_EQ(target->getSize(), core::dimension2di(64, 32));
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));

    // The target is cleared to this colour, which is what the texel outside the rectangle is
    // compared with below.
    ASSERT_TRUE(driver->setRenderTarget(target.get(), true, true, SColor(255, 10, 20, 30)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(64, 32));
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    driver->draw2DRectangle(SColor(255, 200, 0, 0), core::recti(0, 0, 16, 8));
    // A null target means the window again. Its size is reported from here on, and the texture is
    // read only after this switch.
    ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false, SColor(0)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(320, 240));

    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    // The pitch is in bytes, and dividing by the 4 bytes of a pixel gives the step between rows
    // for a u32 pointer. Rows must be stepped this way and not by the width, as a row may be
    // padded.
    const u32 perRow = target->getPitch() / 4;
    // Row 0 is the top row of what was drawn.
    expectNear(SColor(pixels[2 * perRow + 2]), SColor(255, 200, 0, 0));
    // Row 20, column 40 lies outside the 16x8 rectangle. If the rows came bottom first, the
    // rectangle would fill rows 24 to 31 and the check of row 2 above would meet the clear colour
    // instead.
    expectNear(SColor(pixels[20 * perRow + 40]), SColor(255, 10, 20, 30));
    target->unlock();
}

TEST_F(GLDriverTest, RenderTargetsWithoutFrameBufferObjectsCopyTheScreen)
{
    // The switch must be off before the texture is made, since isFrameBufferObject below tells how
    // that texture was created.
    driver->setFeatureEnabled(EVDF_FRAMEBUFFER_OBJECT, false);
    auto target = core::adopt<ITexture>(driver->addRenderTargetTexture(core::dimension2di(64, 32), ECF_R5G6B5));
    ASSERT_NE(target.get(), nullptr);
    EXPECT_TRUE(target->isRenderTarget());
    // The requested 16-bit format is not kept on this path; the texture reports 32-bit pixels.
    EXPECT_EQ(target->getColorFormat(), ECF_A8R8G8B8);
    EXPECT_FALSE(static_cast<CGLTexture*>(target.get())->isFrameBufferObject());

    ASSERT_TRUE(driver->setRenderTarget(target.get(), true, true, SColor(255, 10, 20, 30)));
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    driver->draw2DRectangle(SColor(255, 200, 0, 0), core::recti(0, 0, 16, 8));
    // Leaving the target must come before the lock. The pixels and their row order have to match
    // those of the frame buffer object path, so callers need not know which one is in use.
    ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false, SColor(0)));

    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    const u32 perRow = target->getPitch() / 4;
    expectNear(SColor(pixels[2 * perRow + 2]), SColor(255, 200, 0, 0));
    expectNear(SColor(pixels[20 * perRow + 40]), SColor(255, 10, 20, 30));
    target->unlock();
    target.reset();

    // A request larger than the screen is cut to it, rounded down to powers
    // of two when both sides were powers of two.
    auto large = core::adopt<ITexture>(driver->addRenderTargetTexture(core::dimension2di(1024, 512), ECF_A8R8G8B8));
    ASSERT_NE(large.get(), nullptr);
    // 1024x512 is first cut to the window's 320x240 and then rounded down to 256x128.
    EXPECT_EQ(large->getSize(), core::dimension2di(256, 128));
    large.reset();
    // An empty side yields a null texture and not one of size zero.
    EXPECT_EQ(driver->addRenderTargetTexture(core::dimension2di(0, 16), ECF_A8R8G8B8), nullptr);
}

TEST_F(GLDriverTest, TexturesKeepTheirImageAndMipMaps)
{
    auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_R8G8B8, core::dimension2di(5, 3)));
    image->fill(SColor(255, 1, 2, 3));
    // Each pixel encodes its own place, red as 10 * x and green as 20 * y, so a swapped row,
    // column or channel gives a wrong number. Pixel (4, 1) holds red 40, green 20 and blue 7.
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 5; ++x)
            image->setPixel(x, y, SColor(255, 10 * x, 20 * y, 7));
    auto texture = core::adopt<ITexture>(driver->createDeviceTexture(image.get()));
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->getOriginalSize(), core::dimension2di(5, 3));
    EXPECT_TRUE(texture->hasMipMaps());
    // The texture shares the very image it was made from, without a copy, until dropImage is
    // called.
    EXPECT_EQ(texture->getImage(), image.get());
    EXPECT_EQ(texture->getDriverType(), EDT_OPENGL);
    const u8* pixels = static_cast<const u8*>(texture->lock(true));
    ASSERT_NE(pixels, nullptr);
    // Pixel (x, y) starts at y * pitch + 4 * x, although the source image has 3 bytes a pixel; (4,
    // 1) is therefore at pitch + 16.
    const u32 pitch = texture->getPitch();
    // Locked pixels are A8R8G8B8: bytes blue, green, red, alpha.
    EXPECT_EQ(pixels[1 * pitch + 4 * 4 + 2], 40);
    EXPECT_EQ(pixels[1 * pitch + 4 * 4 + 1], 20);
    EXPECT_EQ(pixels[1 * pitch + 4 * 4 + 0], 7);
    texture->unlock();
    // The smaller levels exist: 5x3 halves to 2x1 and then 1x1.
    glBindTexture(GL_TEXTURE_2D, static_cast<CGLTexture*>(texture.get())->getOpenGLTextureName());
    GLint width = 0;
    GLint height = 0;
    // OpenGL reports a width of 0 for a level that was never defined, so these sizes also prove
    // that the levels exist.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    // Only the texture's hold on the image ends here; the test keeps its own reference and makes
    // further textures from it.
    texture->dropImage();
    EXPECT_EQ(texture->getImage(), nullptr);
    texture.reset();

    // Without automatic generation the levels are scaled from the image.
    driver->setFeatureEnabled(EVDF_MIP_MAP_AUTO_UPDATE, false);
    auto scaled = core::adopt<ITexture>(driver->createDeviceTexture(image.get()));
    glBindTexture(GL_TEXTURE_2D, static_cast<CGLTexture*>(scaled.get())->getOpenGLTextureName());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2);
    // Level 1 is 2x1 texels of 4 bytes. glGetTexImage writes the whole level without knowing the
    // buffer's size, so the two must agree.
    u8 level1[2 * 1 * 4] = {};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_BGRA, GL_UNSIGNED_BYTE, level1);
    // Averaging would show at this point, as the first two source texels, red 0 and 10, would mix
    // to 5.
    EXPECT_EQ(level1[2], 0);       // nearest texel (0, 0): red 0
    EXPECT_EQ(level1[4 + 2], 20);  // texel (2, 0): red 20
    scaled.reset();

    // Enlarged to powers of two, the levels halve the texture's size and so
    // complete the chain: 8x4, then 4x2, 2x1 and 1x1.
    driver->setFeatureEnabled(EVDF_TEXTURE_NPOT, false);
    auto enlarged = core::adopt<ITexture>(driver->createDeviceTexture(image.get()));
    EXPECT_EQ(enlarged->getSize(), core::dimension2di(8, 4));
    glBindTexture(GL_TEXTURE_2D, static_cast<CGLTexture*>(enlarged.get())->getOpenGLTextureName());
    const s32 widths[] = {4, 2, 1};
    const s32 heights[] = {2, 1, 1};
    // Level 0 is the full 8x4 texture, hence the index of level - 1. A side that has reached 1
    // stays there: the height is 1 at level 2 and again at level 3, where the width gets down to
    // 1.
    for (GLint level = 1; level <= 3; ++level)
    {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, widths[level - 1]) << level;
        EXPECT_EQ(height, heights[level - 1]) << level;
    }
    enlarged.reset();
    // Both switches go back on so that the last texture is made under the usual settings and
    // differs by the creation flag alone.
    driver->setFeatureEnabled(EVDF_TEXTURE_NPOT, true);
    driver->setFeatureEnabled(EVDF_MIP_MAP_AUTO_UPDATE, true);

    driver->setTextureCreationFlag(ETCF_DISCARD_IMAGE, true);
    auto discarded = core::adopt<ITexture>(driver->createDeviceTexture(image.get()));
    EXPECT_EQ(discarded->getImage(), nullptr);
}

TEST_F(GLDriverTest, ColorKeysOnTexturesOfBothFormats)
{
    // Locked OpenGL textures hand out A8R8G8B8 pixels, whatever their own
    // format; a 16-bit texture is keyed at its own precision.
    for (EColorFormat format : {ECF_A1R5G5B5, ECF_A8R8G8B8})
    {
        auto image = core::adopt(new CImageBuffer(content::SContentRef(), format, core::dimension2di(2, 2)));
        // Every channel is either 0 or 255, values that survive the way to 5 bits and back
        // unchanged, so both formats can be held to the same exact results.
        image->setPixel(0, 0, SColor(255, 255, 0, 255));
        image->setPixel(1, 0, SColor(255, 255, 0, 0));
        image->setPixel(0, 1, SColor(255, 0, 0, 255));
        image->setPixel(1, 1, SColor(255, 255, 0, 255));
        auto texture = core::adopt<ITexture>(driver->createDeviceTexture(image.get()));
        // The texture has to manage without the test's reference to the image from here on.
        image.reset();
        ASSERT_NE(texture.get(), nullptr);
        ASSERT_EQ(texture->getColorFormat(), format);

        // A keyed texel becomes 0 in all four channels, not just in alpha, while the others keep
        // their colour and stay opaque.
        driver->makeColorKeyTextureByColor(texture.get(), SColor(255, 255, 0, 255));
        const u32* pixels = static_cast<const u32*>(texture->lock(true));
        ASSERT_NE(pixels, nullptr);
        const u32 perRow = texture->getPitch() / 4;
        EXPECT_EQ(pixels[0], 0u) << format;
        EXPECT_EQ(pixels[1], 0xFFFF0000u) << format;
        EXPECT_EQ(pixels[perRow], 0xFF0000FFu) << format;
        EXPECT_EQ(pixels[perRow + 1], 0u) << format;
        texture->unlock();

        // Keyed by the texel at (0, 1): blue.
        driver->makeColorKeyTexture(texture.get(), core::position2di(0, 1));
        // The pointer of the earlier lock ended with its unlock and is fetched anew; perRow still
        // holds, because keying does not change the size.
        pixels = static_cast<const u32*>(texture->lock(true));
        EXPECT_EQ(pixels[1], 0xFFFF0000u) << format;
        EXPECT_EQ(pixels[perRow], 0u) << format;
        texture->unlock();
    }
}

namespace
{
// Supplies the shader's constants while a material is being applied and records how the services
// answered, for the test to read after the draw.
class CColorCallback : public IShaderCallback
{
public:
    void OnSetConstants(IMaterialRendererServices* services, s32) override
    {
        const f32 color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        // The count is in floats, 4 for a vec4. The shader below declares "tint" but no "missing",
        // so the second call must report failure.
        accepted = services->setPixelShaderConstant("tint", color, 4);
        rejected = services->setPixelShaderConstant("missing", color, 4);
    }
    // Both flags start at the opposite of what is expected, so a callback that is never called
    // fails the test.
    bool accepted = false;
    bool rejected = true;
};

TEST_F(GLDriverTest, ShaderMaterials)
{
    IGPUProgrammingServices* gpu = driver->getGPUProgrammingServices();
    ASSERT_NE(gpu, nullptr);

    testing::internal::CaptureStdout();
    // A program that does not compile yields -1 and no material type. The same text goes in first
    // as the vertex and then as the pixel program; the log is searched for the pixel error.
    EXPECT_EQ(gpu->addShaderMaterial("!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n", nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(gpu->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n", nullptr, 0, 0), -1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Pixel shader compilation failed at position "), std::string::npos) << log;

    // A new material type is the index at the end of the list, so the count taken here predicts
    // the next two results.
    const u32 before = driver->getMaterialRendererCount();
    const s32 assembler = gpu->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n",
                                                 nullptr, EMT_SOLID, 0);
    EXPECT_EQ(assembler, static_cast<s32>(before));
    {
        // The driver holds the program, still bound, with at least eight
        // instructions (see padFragmentProgram).
        auto getProgramiv =
            reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(platform::CGLContext::getProcAddress("glGetProgramivARB"));
        ASSERT_NE(getProgramiv, nullptr);
        GLint bound = 0;
        GLint instructions = 0;
        getProgramiv(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
        getProgramiv(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_INSTRUCTIONS_ARB, &instructions);
        EXPECT_NE(bound, 0);
        // The text has a single MOV, so a count of 8 can only come from the added moves; a driver
        // may count more.
        EXPECT_GE(instructions, 8);
    }

    // The test keeps its own reference, so that the recorded answers can be read once the drawing
    // is over.
    auto callback = core::adopt(new CColorCallback());
    // ftransform places vertices as the fixed pipeline does, which lets draw2DRectangle work with
    // this material unchanged.
    const s32 glsl = gpu->addHighLevelShaderMaterial("void main() { gl_Position = ftransform(); }", "main", 0,
                                                     "uniform vec4 tint; void main() { gl_FragColor = tint; }", "main",
                                                     0, callback.get(), EMT_SOLID, 0);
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
    // The rectangle is passed as red, but the shader ignores vertex colours; green at the probe
    // proves that the program ran and that the constant reached it.
    driver->draw2DRectangle(SColor(255, 255, 0, 0), core::recti(10, 10, 50, 50));
    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    expectNear(probe(shot.get(), 30, 30), SColor(255, 0, 255, 0));
    shot.reset();
    driver->endScene();
    EXPECT_TRUE(callback->accepted);
    EXPECT_FALSE(callback->rejected);
}

class GLAntiAliasTest : public GLDriverTest
{
protected:
    // 40 lies well above the 16 samples the test accepts, so the search has to come down from the
    // request.
    GLAntiAliasTest() { antiAlias = 40; }
};

TEST_F(GLAntiAliasTest, SampleCountsAreSearchedDownward)
{
    // Whatever the display offers (16 samples at most, down to none), the
    // driver starts and draws.
    GLint samples = -1;
    // A failed query leaves the variable untouched, and its initial -1 then fails the check for at
    // least 0.
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_GE(samples, 0);
    EXPECT_LE(samples, 16);
    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 255)));
    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    expectNear(shot->getPixel(100, 100), SColor(255, 0, 0, 255));
    shot.reset();
    EXPECT_TRUE(driver->endScene());
}

// Asks for multisampling and a stencil buffer together, so that the sample search cannot quietly
// give up the stencil buffer.
class GLAntiAliasStencilTest : public GLDriverTest
{
protected:
    GLAntiAliasStencilTest()
    {
        withStencil = true;
        antiAlias = 8;
    }
};

TEST_F(GLAntiAliasStencilTest, SampleSearchKeepsTheStencilBufferWithoutWarnings)
{
    // The software renderer offers 4 samples, not 8: the search goes down to
    // them, and the stencil buffer, which the display does offer, stays.
    EXPECT_EQ(startLog.find("Cannot create a GL device with stencil buffer"), std::string::npos) << startLog;
    EXPECT_TRUE(driver->queryFeature(EVDF_STENCIL_BUFFER));
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // At least 2 means that some multisampling was found, and the range leaves room for displays
    // that offer other counts up to the 8 requested.
    EXPECT_GE(samples, 2);
    EXPECT_LE(samples, 8);
}
} // namespace
