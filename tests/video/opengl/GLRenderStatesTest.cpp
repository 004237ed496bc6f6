#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/video/opengl/GLCommon.h"
#include "tests/video/opengl/GLTestWindow.h"

using namespace ketra;
using namespace ketra::video;
using namespace ketra::video::test;

namespace
{
// Stands in front of a driver renderer and writes down the protocol calls.
class CSpyRenderer : public IMaterialRenderer
{
public:
    CSpyRenderer(IMaterialRenderer* inner, const char* tag, std::vector<std::string>& calls)
        : m_inner(core::share(inner)), m_tag(tag), m_calls(calls)
    {
    }
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override
    {
        m_calls.push_back(m_tag + " set");
        m_inner->OnSetMaterial(material, last, reset, services);
    }
    void OnUnsetMaterial() override
    {
        m_calls.push_back(m_tag + " unset");
        m_inner->OnUnsetMaterial();
    }
    bool OnRender(IMaterialRendererServices* services, u32 vertexType) override
    {
        renderedVertexType = vertexType;
        return m_inner->OnRender(services, vertexType);
    }

    u32 renderedVertexType = 99;
    bool isTransparent() const override { return m_inner->isTransparent(); }

private:
    core::ref_ptr<IMaterialRenderer> m_inner;
    std::string m_tag;
    std::vector<std::string>& m_calls;
};

class GLRenderStatesTest : public GLDriverTest
{
protected:
    CSpyRenderer* spyOn(s32 type, const char* tag)
    {
        auto spy = core::adopt(new CSpyRenderer(driver->getMaterialRenderer(static_cast<u32>(type)), tag, calls));
        driver->setMaterialRenderer(type, spy.get(), driver->getMaterialRendererName(static_cast<u32>(type)));
        return spy.get(); // the driver holds it
    }

    void drawWith(const CRenderMaterial& material)
    {
        driver->setMaterial(material);
        driver->draw2DRectangle(SColor(255, 255, 255, 255), core::recti(0, 0, 4, 4));
    }

    static GLint integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // A 16x16 texture whose every texel differs (red grows with x, green
    // with y) and the image that shows it whole.
    struct SGradient
    {
        core::ref_ptr<ITexture> texture;
        core::ref_ptr<scene::SImageTexture> image;
    };
    SGradient makeGradient(const char16_t* name)
    {
        auto pixels = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(16, 16)));
        for (u32 y = 0; y < 16; ++y)
            for (u32 x = 0; x < 16; ++x)
                pixels->setPixel(x, y, SColor(255, 16 * x + 8, 16 * y + 8, 64));
        SGradient gradient;
        gradient.texture = core::adopt<ITexture>(driver->createDeviceTexture(pixels.get()));
        gradient.image = core::adopt(new scene::SImageTexture(content::SContentRef(), name, gradient.texture.get()));
        return gradient;
    }

    // A probe quad: its corners in pixels, the texture coordinates at those
    // corners, the world matrix's translation, and whether it is drawn
    // directly as a fan of four instead of through the quad batch.
    struct SProbeQuad
    {
        f32 x1, y1, x2, y2;
        f32 u1, v1, u2, v2;
        f32 moveX;
        bool fan;
    };

    // Draws an unscaled 16x16 quad of the material at (100, 100), then the
    // probe quad of the same material; between the two, `between` runs with
    // the world matrix still the identity.
    template <typename Between>
    void drawAfterUnscaledQuad(const CRenderMaterial& material, const SProbeQuad& probe, Between between)
    {
        CQuadBatch2D* batch = driver->getQuadBatch();
        driver->setTransform(ETS_WORLD, core::getIdentityMatrix());
        batch->begin();
        batch->addQuad(quadAt(&material, 100, 100, 116, 116));
        batch->end();
        between();
        core::matrix4 world;
        world.setTranslation(core::vector3df(probe.moveX, 0.0f, 0.0f));
        driver->setTransform(ETS_WORLD, world);
        SQuad2D quad = quadAt(&material, probe.x1, probe.y1, probe.x2, probe.y2);
        quad.vertices[0].uv = core::vector2df(probe.u1, probe.v1);
        quad.vertices[1].uv = core::vector2df(probe.u2, probe.v1);
        quad.vertices[2].uv = core::vector2df(probe.u2, probe.v2);
        quad.vertices[3].uv = core::vector2df(probe.u1, probe.v2);
        if (probe.fan)
        {
            driver->setMaterial(material);
            driver->drawVertexPrimitiveList(quad.vertices, 4, nullptr, 2, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLE_FAN);
        }
        else
        {
            batch->begin();
            batch->addQuad(quad);
            batch->end();
        }
    }

    // One frame of drawAfterUnscaledQuad on a red background, read back
    // whole; `afterProbe` runs once the probe quad is drawn.
    template <typename Between, typename AfterProbe>
    std::vector<u8> probeFrame(const CRenderMaterial& material, const SProbeQuad& probe, Between between,
                               AfterProbe afterProbe)
    {
        EXPECT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 255)));
        drawAfterUnscaledQuad(material, probe, between);
        afterProbe();
        std::vector<u8> rgba = readFrame();
        EXPECT_TRUE(driver->endScene());
        return rgba;
    }

    static std::vector<u8> readFrame()
    {
        std::vector<u8> rgba(320 * 240 * 4);
        glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // The largest difference of a colour channel between two frames.
    static int largestColourDifference(const std::vector<u8>& a, const std::vector<u8>& b)
    {
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (i % 4 != 3)
                most = std::max(most, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
        return most;
    }

    std::vector<std::string> calls;
};

// A texture whose column c has red 8c.
ITexture* makeColumnTexture(IVideoDriver* driver)
{
    auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(32, 4)));
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 32; ++x)
            image->setPixel(x, y, SColor(255, 8 * x, 0, 0));
    ITexture* texture = driver->createDeviceTexture(image.get());
    return texture;
}

TEST_F(GLRenderStatesTest, RenderersAreSwitchedOnlyWhenTheMaterialChanges)
{
    CSpyRenderer* spy = spyOn(EMT_SPRITE_COLOR_MODULATE, "sprite");
    spyOn(EMT_SOLID, "solid");
    CRenderMaterial sprite = spriteMaterial(nullptr);

    // The driver starts with a solid material.
    drawWith(sprite);
    drawWith(sprite);
    EXPECT_EQ(calls, (std::vector<std::string>{"solid unset", "sprite set"}));
    EXPECT_EQ(spy->renderedVertexType, 2u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);

    sprite.additiveBlending = 1;
    drawWith(sprite);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back(), "sprite set");
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE);

    calls.clear();
    CRenderMaterial solid;
    solid.lighting = 0;
    drawWith(solid);
    EXPECT_EQ(calls, (std::vector<std::string>{"sprite unset", "solid set"}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GLRenderStatesTest, MaterialFieldsBecomeStates)
{
    CRenderMaterial material;
    material.lighting = 0;
    material.zBuffer = ECFN_LESS;
    drawWith(material);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    // An unknown test value leaves the depth test as it was.
    material.zBuffer = 9;
    drawWith(material);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    material.zBuffer = 0;
    material.backfaceCulling = 0;
    material.colorMask = ECP_RED | ECP_ALPHA;
    drawWith(material);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && !mask[1] && !mask[2] && mask[3]);
    material.colorMask = ECP_ALL;
    drawWith(material);

    // The alpha reference of "trans_alphach": 0.5 for a parameter of 0.
    CRenderMaterial alpha;
    alpha.materialType = EMT_TRANSPARENT_ALPHA_CHANNEL;
    alpha.lighting = 0;
    drawWith(alpha);
    GLfloat reference = 0.0f;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 0.5f);
    alpha.materialTypeParam = 0.25f;
    drawWith(alpha);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 0.25f);

    // "onetexture_blend" with colour scale 2, source alpha and one minus
    // source alpha packed into its parameter.
    CRenderMaterial blend;
    blend.materialType = EMT_ONETEXTURE_BLEND;
    blend.lighting = 0;
    blend.materialTypeParam = 132615.0f;
    drawWith(blend);
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    GLfloat scale = 0.0f;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, &scale);
    EXPECT_FLOAT_EQ(scale, 2.0f);
}

TEST_F(GLRenderStatesTest, ClippedImagePartsAndRejectedDraws)
{
    auto texture = core::adopt<ITexture>(makeColumnTexture(driver.get()));
    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 100)));

    // Cut 10 pixels on the left: 20 pixels from source x 10 on.
    driver->draw2DImagePart(texture.get(), core::position2di(-10, 0), core::recti(0, 0, 30, 4));
    // Entirely left of the target: nothing.
    driver->draw2DImagePart(texture.get(), core::position2di(-10, 10), core::recti(0, 0, 10, 4));
    // An inverted clip rectangle draws nothing.
    const core::recti inverted(50, 50, 10, 10);
    driver->draw2DImageStretched(texture.get(), core::recti(0, 20, 32, 24), core::recti(0, 0, 32, 4), &inverted);

    // Too many primitives for one call: logged, nothing drawn or counted.
    std::vector<SVertex> vertices(3);
    testing::internal::CaptureStdout();
    driver->drawVertexPrimitiveList(vertices.data(), 3, nullptr, 70000, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    // Primitives that would read past the given vertices: logged, nothing
    // drawn or counted.
    driver->drawVertexPrimitiveList(vertices.data(), 3, nullptr, 2, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    const u16 outside16[3] = {0, 1, 3};
    driver->drawVertexPrimitiveList(vertices.data(), 3, outside16, 1, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    const u32 outside32[3] = {0, 70000, 2};
    driver->drawVertexPrimitiveList(vertices.data(), 3, outside32, 1, EVT_STANDARD, EIT_32BIT, EPT_TRIANGLES);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Could not draw triangles, too many primitives(70000), maxium is 65535."),
              std::string::npos)
        << log;
    size_t outside = 0;
    for (size_t at = log.find("beyond the vertex list"); at != std::string::npos;
         at = log.find("beyond the vertex list", at + 1))
        ++outside;
    EXPECT_EQ(outside, 3u) << log;

    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    expectNear(shot->getPixel(0, 1), SColor(255, 80, 0, 0));
    expectNear(shot->getPixel(19, 1), SColor(255, 232, 0, 0));
    expectNear(shot->getPixel(20, 1), SColor(255, 0, 0, 100));
    expectNear(shot->getPixel(0, 11), SColor(255, 0, 0, 100));
    expectNear(shot->getPixel(5, 21), SColor(255, 0, 0, 100));
    shot.reset();
    EXPECT_TRUE(driver->endScene());
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 0u);
}

class GLStencilTest : public GLRenderStatesTest
{
protected:
    GLStencilTest() { withStencil = true; }
};

TEST_F(GLStencilTest, ShadowVolumesMarkTheStencilBuffer)
{
    ASSERT_TRUE(driver->queryFeature(EVDF_STENCIL_BUFFER));
    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0)));
    glClear(GL_STENCIL_BUFFER_BIT);
    driver->setRenderStates3DMode();

    // One front-facing (clockwise) triangle around the centre of the screen,
    // in clip space (all transforms are the identity).
    const core::vector3df triangle[3] = {
        core::vector3df(-0.5f, -0.5f, 0.0f), core::vector3df(0.0f, 0.5f, 0.0f), core::vector3df(0.5f, -0.5f, 0.0f)};
    driver->drawStencilShadowVolume(triangle, 3, false);
    const SColor shade(255, 200, 100, 50);
    driver->drawStencilShadow(true, shade, shade, shade, shade);

    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    expectNear(shot->getPixel(160, 130), shade);             // inside the triangle
    expectNear(shot->getPixel(20, 20), SColor(255, 0, 0, 0)); // outside
    shot.reset();
    driver->endScene();
}

TEST_F(GLRenderStatesTest, DynamicLightsTakeHardwareLights)
{
    ASSERT_GT(driver->getMaxLightCount(), 1u);
    SLight light;
    light.type = ELT_DIRECTIONAL;
    EXPECT_EQ(driver->addDynamicLight(light), 0);
    EXPECT_EQ(driver->addDynamicLight(light), 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    driver->setLightEnabled(0, false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    driver->setLightEnabled(0, true);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    driver->setLightEnabled(5, false); // no such light
    driver->deleteAllDynamicLights();
    EXPECT_EQ(driver->getLightCount(), 0u);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

TEST_F(GLRenderStatesTest, MaterialTexturesSurviveUntexturedDrawsUploadsAndReleasedTextures)
{
    scene::SImageTexture* image = makeTexture(); // left half opaque red
    const CRenderMaterial sprite = spriteMaterial(image);
    CQuadBatch2D* batch = driver->getQuadBatch();
    auto drawSprite = [&](f32 x) {
        batch->begin();
        batch->addQuad(quadAt(&sprite, x, 10, x + 40, 50));
        batch->end();
    };
    auto greenTexture = [&]
    {
        auto pixels = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(4, 4)));
        pixels->fill(SColor(255, 0, 255, 0));
        ITexture* texture = driver->createDeviceTexture(pixels.get());
        return texture;
    };

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0)));
    drawSprite(0);
    // A rectangle drawn with the same current material switches texturing
    // off; the next sprite must bind its texture again.
    driver->draw2DRectangle(SColor(255, 0, 0, 255), core::recti(0, 100, 10, 110));
    drawSprite(50);
    // Making a texture binds it; the next sprite must not draw with it.
    auto green = core::adopt<ITexture>(greenTexture());
    drawSprite(100);
    // The image texture takes the green texture and lets its red one go;
    // the same material then draws green.
    image->setTexture(green.get());
    green.reset();
    drawSprite(150);

    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    expectNear(shot->getPixel(5, 30), SColor(255, 255, 0, 0));
    expectNear(shot->getPixel(55, 30), SColor(255, 255, 0, 0));
    expectNear(shot->getPixel(105, 30), SColor(255, 255, 0, 0));
    expectNear(shot->getPixel(155, 30), SColor(255, 0, 255, 0));
    expectNear(shot->getPixel(5, 105), SColor(255, 0, 0, 255));
    shot.reset();
    EXPECT_TRUE(driver->endScene());
}

TEST_F(GLRenderStatesTest, ReleasedRenderTargetsAndTexturesLeaveTheDriverSound)
{
    // A render target released while it is the target: drawing goes back
    // to the screen.
    auto target = core::adopt<ITexture>(driver->addRenderTargetTexture(core::dimension2di(64, 32), ECF_A8R8G8B8));
    ASSERT_NE(target.get(), nullptr);
    ASSERT_TRUE(driver->setRenderTarget(target.get(), true, true, SColor(0)));
    target.reset();
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(320, 240));
    EXPECT_TRUE(driver->setRenderTarget(nullptr, true, true, SColor(255, 0, 0, 90)));
    CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    driver->draw2DRectangle(SColor(255, 0, 200, 0), core::recti(300, 220, 320, 240));
    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    expectNear(shot->getPixel(310, 230), SColor(255, 0, 200, 0));
    expectNear(shot->getPixel(10, 10), SColor(255, 0, 0, 90));
    shot.reset();

    // Textures may be released after their driver.
    // The releases, in this order, are what is checked.
    auto texture = core::share(makeTexture()->getTexture());
    images.clear();
    driver.reset();
    texture.reset();
}

TEST_F(GLRenderStatesTest, ImagesAndBatchedQuadsKeepTheirOwnPlacing)
{
    scene::SImageTexture* image = makeTexture(); // left half opaque red
    const CRenderMaterial sprite = spriteMaterial(image);
    CQuadBatch2D* batch = driver->getQuadBatch();
    auto drawSprite = [&](f32 y) {
        batch->begin();
        batch->addQuad(quadAt(&sprite, 0, y, 40, y + 40));
        batch->end();
    };

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0)));
    core::matrix4 world;
    world.setTranslation(core::vector3df(100.0f, 0.0f, 0.0f));
    driver->setTransform(ETS_WORLD, world);
    drawSprite(10);
    // An image right after world-placed geometry lands at its screen
    // position; the geometry after it is placed by the world matrix again.
    driver->draw2DImageStretched(image->getTexture(), core::recti(0, 60, 40, 100), core::recti(0, 0, 4, 4));
    drawSprite(110);

    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    expectNear(shot->getPixel(105, 30), SColor(255, 255, 0, 0));
    expectNear(shot->getPixel(5, 80), SColor(255, 255, 0, 0));
    expectNear(shot->getPixel(105, 80), SColor(255, 0, 0, 0));
    expectNear(shot->getPixel(105, 130), SColor(255, 255, 0, 0));
    expectNear(shot->getPixel(5, 130), SColor(255, 0, 0, 0));
    shot.reset();
    EXPECT_TRUE(driver->endScene());
}

// A texture that another driver made.
class CForeignTexture : public ITexture
{
public:
    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const core::dimension2di& getOriginalSize() const override { return m_size; }
    const core::dimension2di& getSize() const override { return m_size; }
    EDriverType getDriverType() const override { return EDT_DIRECT3D9; }
    EColorFormat getColorFormat() const override { return ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels() override {}
    CImageBuffer* getImage() const override { return nullptr; }
    void dropImage() override {}

private:
    core::dimension2di m_size = core::dimension2di(4, 4);
};

TEST_F(GLRenderStatesTest, LayersAreBoundOnlyUpToTheLayerCount)
{
    scene::SImageTexture* first = makeTexture();
    scene::SImageTexture* second = makeTexture();
    auto textured = [&](u32 unit) {
        gl->selectTextureUnit(unit);
        const bool on = glIsEnabled(GL_TEXTURE_2D);
        gl->selectTextureUnit(0);
        return on;
    };
    // Applies the material as a draw does, without drawing.
    auto apply = [&](const CRenderMaterial& material) {
        driver->setMaterial(material);
        driver->setRenderStates2DMode();
    };

    // Two-texture sprites with one layer counted bind layer 0 alone.
    CRenderMaterial twoLayers = spriteMaterial(first);
    twoLayers.materialType = EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE;
    twoLayers.layers[1].texture = second;
    twoLayers.layerCount = 1;
    apply(twoLayers);
    EXPECT_TRUE(textured(0));
    EXPECT_FALSE(textured(1));
    twoLayers.layerCount = 2;
    apply(twoLayers);
    EXPECT_TRUE(textured(1));

    // No layer counted: no texture on unit 0.
    CRenderMaterial none = spriteMaterial(first);
    none.layerCount = 0;
    apply(none);
    EXPECT_FALSE(textured(0));
    EXPECT_FALSE(textured(1));

    // Another driver's texture is refused and leaves texturing off.
    apply(spriteMaterial(first));
    auto foreign = core::adopt(new CForeignTexture());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gl->setActiveTexture(0, foreign.get()));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Fatal Error: Tried to set a texture not owned by this driver."), std::string::npos) << log;
    EXPECT_FALSE(textured(0));
}

// Clamp filters towards the border colour in the outer half of the edge
// texels; a draw takes clamp to edge in its place only where no sample
// comes that close to an edge.  Each case draws a 16x16 texture three
// times, with the material's wrap set to clamp, to clamp to border (which
// filters the same within the quad's coordinates) and to clamp to edge,
// each time after an unscaled quad of the same material that may take
// clamp to edge.
TEST_F(GLRenderStatesTest, ClampGivesWayToEdgeClampOnlyWhereNoSampleNearsAnEdge)
{
    const SGradient gradient = makeGradient(u"edges.png");
    scene::SImageTexture* image = gradient.image.get();

    struct SCase
    {
        const char* name;
        SProbeQuad probe;
        bool samplesNearEdge;
    };
    const f32 half = 0.5f / 16.0f;
    const SCase cases[] = {
        {"unscaled on whole pixels", {20, 20, 36, 36, 0, 0, 1, 1, 0, false}, false},
        {"unscaled, mirrored", {20, 20, 36, 36, 1, 0, 0, 1, 0, false}, false},
        {"unscaled part of the texture", {20, 20, 28, 28, 0.25f, 0.5f, 0.75f, 1, 0, false}, false},
        {"unscaled, moved by whole pixels", {20, 20, 36, 36, 0, 0, 1, 1, 3, false}, false},
        {"unscaled fan", {20, 20, 36, 36, 0, 0, 1, 1, 0, true}, false},
        {"magnified", {20, 20, 52, 52, 0, 0, 1, 1, 0, false}, true},
        {"magnified fan", {20, 20, 52, 52, 0, 0, 1, 1, 0, true}, true},
        {"a quarter pixel off", {20.25f, 20, 36.25f, 36, 0, 0, 1, 1, 0, false}, true},
        {"half a texel off", {20, 20, 36, 36, -half, 0, 1 - half, 1, 0, false}, true},
        {"moved by three quarters of a pixel", {20, 20, 36, 36, 0, 0, 1, 1, 0.75f, false}, true},
    };

    auto frame = [&](const SCase& c, ETextureClamp wrap) {
        CRenderMaterial material = spriteMaterial(image);
        material.layers[0].textureWrap = wrap;
        material.layers[0].bilinearFilter = 1;
        return probeFrame(material, c.probe, [] {}, [] {});
    };
    auto largest = largestColourDifference;

    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<u8> clamp = frame(c, ETC_CLAMP);
        const std::vector<u8> border = frame(c, ETC_CLAMP_TO_BORDER);
        const std::vector<u8> edge = frame(c, ETC_CLAMP_TO_EDGE);
        EXPECT_LE(largest(clamp, border), 1);
        if (c.samplesNearEdge)
            EXPECT_GE(largest(edge, border), 16) << "the case must reach the border to tell the modes apart";
        else
            EXPECT_EQ(largest(clamp, edge), 0);
    }
    driver->setTransform(ETS_WORLD, core::getIdentityMatrix());
}

// A linear filter reads one texel per pixel where every sample falls on a
// texel centre, and a draw takes nearest filtering in its place only there.
// Each case draws a 16x16 gradient (every texel different) with a bilinear
// material, after an unscaled quad of the same material that may take
// nearest filtering, and again with a material of nearest filtering: the
// same frame where samples fall on centres, a blended one elsewhere.  The
// texture keeps the material's filters after each draw.
TEST_F(GLRenderStatesTest, LinearFilterGivesWayToNearestOnlyWhereSamplesFallOnTexelCentres)
{
    const SGradient gradient = makeGradient(u"gradient.png");
    scene::SImageTexture* image = gradient.image.get();

    struct SCase
    {
        const char* name;
        SProbeQuad probe;
        ETextureClamp wrap;
        bool onCentres;
    };
    const f32 half = 0.5f / 16.0f;
    const SCase cases[] = {
        {"unscaled on whole pixels", {20, 20, 36, 36, 0, 0, 1, 1, 0, false}, ETC_CLAMP, true},
        {"unscaled, mirrored, repeating", {20, 20, 36, 36, 1, 0, 0, 1, 0, false}, ETC_REPEAT, true},
        {"unscaled part of the texture", {20, 20, 28, 28, 0.25f, 0.5f, 0.75f, 1, 0, false}, ETC_CLAMP_TO_EDGE, true},
        {"unscaled, moved by whole pixels", {20, 20, 36, 36, 0, 0, 1, 1, 3, false}, ETC_CLAMP, true},
        {"unscaled fan", {20, 20, 36, 36, 0, 0, 1, 1, 0, true}, ETC_CLAMP, true},
        {"magnified", {20, 20, 52, 52, 0, 0, 1, 1, 0, false}, ETC_CLAMP, false},
        {"magnified fan", {20, 20, 52, 52, 0, 0, 1, 1, 0, true}, ETC_REPEAT, false},
        {"a quarter pixel off", {20.25f, 20, 36.25f, 36, 0, 0, 1, 1, 0, false}, ETC_CLAMP, false},
        {"half a texel off", {20, 20, 36, 36, -half, 0, 1 - half, 1, 0, false}, ETC_CLAMP_TO_EDGE, false},
        {"moved by three quarters of a pixel", {20, 20, 36, 36, 0, 0, 1, 1, 0.75f, false}, ETC_CLAMP, false},
    };

    auto filters = [] {
        GLint minification = 0;
        GLint magnification = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnification);
        return std::vector<GLint>{minification, magnification};
    };
    auto frame = [&](const SCase& c, bool bilinear) {
        CRenderMaterial material = spriteMaterial(image);
        material.layers[0].textureWrap = c.wrap;
        material.layers[0].bilinearFilter = bilinear;
        std::vector<GLint> set;
        return probeFrame(
            material, c.probe,
            [&] {
                set = filters();
                EXPECT_EQ(set[1], bilinear ? GL_LINEAR : GL_NEAREST);
            },
            [&] { EXPECT_EQ(filters(), set); });
    };
    auto largest = largestColourDifference;

    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<u8> linear = frame(c, true);
        const std::vector<u8> nearest = frame(c, false);
        if (c.onCentres)
            EXPECT_EQ(largest(linear, nearest), 0);
        else
            EXPECT_GE(largest(linear, nearest), 4) << "a linear filter blends neighbouring texels here";
    }
    driver->setTransform(ETS_WORLD, core::getIdentityMatrix());
}
} // namespace
