/*
 * Pins down the behaviour of the driver that draws nothing, both as the factory makes it and
 * through CRecordingDriver, which notes the draw calls that reach it. The tests cover state and
 * tables, the helpers that are built from other driver calls, frame counting and the loading of
 * shader files. CMemoryTexture gives the colour key code real memory to lock, and
 * CShaderTextDriver catches the program texts that the file functions pass on. Reference counts
 * and -1 or null results are checked along the way, as callers depend on them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/io/FileSystemBase.h"
#include "engine/io/ReadFile.h"
#include "engine/video/MeshBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "tests/video/RecordingDriver.h"

using namespace ketra;
using namespace ketra::video;
using ketra::video::test::CRecordingDriver;

namespace
{
// A texture over memory of the test, with an optional gap at row ends.
class CMemoryTexture : public ITexture
{
public:
    // The pitch is in bytes and may exceed the width times the pixel size. The pixel block spans
    // pitch times height, so padding is included, and it starts out as zeros.
    CMemoryTexture(EColorFormat format, s32 width, s32 height, u32 pitch)
        : format(format), size(width, height), pitch(pitch), pixels(pitch * static_cast<u32>(height))
    {
    }
    // Hands out the same memory whatever access is asked for, or null when a test sets lockFails
    // to imitate a texture that cannot be locked.
    void* lock(bool) override { return lockFails ? nullptr : pixels.data(); }
    void unlock() override {}
    const core::dimension2di& getOriginalSize() const override { return size; }
    const core::dimension2di& getSize() const override { return size; }
    EDriverType getDriverType() const override { return EDT_NULL; }
    EColorFormat getColorFormat() const override { return format; }
    u32 getPitch() const override { return pitch; }
    void regenerateMipMapLevels() override {}
    CImageBuffer* getImage() const override { return nullptr; }
    void dropImage() override {}

    // Steps rows by the pitch, not the width: with a pitch of 12, texel (1, 1) starts at byte 16.
    // The memcpy avoids reading a u32 through a byte pointer. Coordinates are not checked.
    u32 at32(u32 x, u32 y) const
    {
        u32 value;
        std::memcpy(&value, pixels.data() + y * pitch + x * 4, 4);
        return value;
    }
    void set32(u32 x, u32 y, u32 value) { std::memcpy(pixels.data() + y * pitch + x * 4, &value, 4); }
    u16 at16(u32 x, u32 y) const
    {
        u16 value;
        std::memcpy(&value, pixels.data() + y * pitch + x * 2, 2);
        return value;
    }
    void set16(u32 x, u32 y, u16 value) { std::memcpy(pixels.data() + y * pitch + x * 2, &value, 2); }

    EColorFormat format;
    core::dimension2di size;
    u32 pitch;
    std::vector<u8> pixels;
    bool lockFails = false;
};

// Uses the public factory, so these tests see the plain driver and none of the recording
// overrides. The caller adopts the result.
IVideoDriver* makeNullDriver()
{
    return createNullDriver(CRecordingDriver::parametersFor(core::dimension2du(800, 600)), nullptr);
}
} // namespace

TEST(NullDriver, FreshDriverState)
{
    auto driver = core::adopt<IVideoDriver>(makeNullDriver());
    EXPECT_EQ(driver->getDriverType(), EDT_NULL);
    EXPECT_EQ(core::stringw(driver->getName()), core::stringw(u"Null Device"));
    EXPECT_EQ(driver->getScreenSize(), core::dimension2du(800, 600));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(800, 600));
    EXPECT_EQ(driver->getBitsPerPixel(), 32u);
    EXPECT_EQ(driver->getViewPort(), core::recti(0, 0, 800, 600));
    // The reported format has 16 bits although 32 bits per pixel are reported above; the two
    // answers are fixed independently.
    EXPECT_EQ(driver->getColorFormat(), ECF_R5G6B5);
    EXPECT_EQ(driver->getFPS(), 60);
    EXPECT_EQ(driver->getMaximalPrimitiveCount(), 0xFFFFFFFFu);
    EXPECT_EQ(driver->getVendorInfo(), core::stringc("Not available on this driver."));
    EXPECT_EQ(driver->getReservedWord(), 0u);
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));
    EXPECT_FALSE(driver->getTextureCreationFlag(ETCF_DISCARD_IMAGE));
    EXPECT_EQ(driver->getGPUProgrammingServices(), nullptr);
    // The quad batch exists even on this driver, unlike the programming services, so the two need
    // different treatment by callers.
    EXPECT_NE(driver->getQuadBatch(), nullptr);
    EXPECT_EQ(driver->createScreenShot(), nullptr);
    EXPECT_EQ(driver->addRenderTargetTexture(core::dimension2di(4, 4), ECF_A8R8G8B8), nullptr);
    EXPECT_FALSE(driver->setRenderTargetByType(ERT_FRAME_BUFFER, true, true, SColor(0)));
    EXPECT_FALSE(driver->queryFeature(EVDF_RENDER_TO_TARGET));
    for (u32 slot = 0; slot < ETS_COUNT; ++slot)
        EXPECT_TRUE(driver->getTransform(slot).isIdentity());
    // A slot far outside the table still yields a usable identity matrix. The getter has no way to
    // report an error.
    EXPECT_TRUE(driver->getTransform(99).isIdentity());
    EXPECT_EQ(driver->getExposedVideoData().data[0], nullptr);
    auto properties = core::adopt<CPropertyContainer>(driver->createMaterialProperties());
    ASSERT_NE(properties.get(), nullptr);
}

TEST(NullDriver, MaterialRendererTable)
{
    auto driver = core::adopt<IVideoDriver>(makeNullDriver());
    // The built-in renderers take indices 0 to 28, so 29 is the first index that must answer null.
    ASSERT_EQ(driver->getMaterialRendererCount(), 29u);
    EXPECT_STREQ(driver->getMaterialRendererName(0), "solid");
    EXPECT_STREQ(driver->getMaterialRendererName(5), "lightmap_m4");
    EXPECT_STREQ(driver->getMaterialRendererName(28), "sprite_2t_alpha_modulate_color2");
    EXPECT_EQ(driver->getMaterialRenderer(29), nullptr);
    EXPECT_EQ(driver->getMaterialRendererName(29), nullptr);

    IMaterialRenderer* renderer = driver->getMaterialRenderer(24);
    ASSERT_NE(renderer, nullptr);
    CRenderMaterial material;
    EXPECT_TRUE(renderer->OnRender(nullptr, EVT_STANDARD));
    EXPECT_FALSE(renderer->isTransparent());
    EXPECT_EQ(renderer->getRenderCapability(), 0);
    renderer->OnSetMaterial(material, material, true, nullptr);

    auto custom = core::adopt(new IMaterialRenderer());
    // Setting an index past the end grows the table up to it. From 29 entries it goes to 41, and
    // slots 29 to 39 become fillers named "null" without a renderer.
    EXPECT_EQ(driver->setMaterialRenderer(40, custom.get()), 40);
    // One reference belongs to the test and one to the table.
    EXPECT_EQ(custom->getReferenceCount(), 2);
    ASSERT_EQ(driver->getMaterialRendererCount(), 41u);
    for (u32 i = 29; i < 40; ++i)
    {
        EXPECT_STREQ(driver->getMaterialRendererName(i), "null");
        EXPECT_EQ(driver->getMaterialRenderer(i), nullptr);
    }
    // A renderer set without a name has an empty one, which is distinct from the null returned for
    // an index outside the table.
    EXPECT_STREQ(driver->getMaterialRendererName(40), "");
    EXPECT_EQ(driver->getMaterialRenderer(40), custom);

    // The built-in entry 5 keeps its name while the custom entry 40 accepts a new one. An index
    // past the end and a null name are both ignored, so "x" is still there afterwards.
    driver->setMaterialRendererName(5, "x");
    EXPECT_STREQ(driver->getMaterialRendererName(5), "lightmap_m4");
    driver->setMaterialRendererName(40, "x");
    EXPECT_STREQ(driver->getMaterialRendererName(40), "x");
    driver->setMaterialRendererName(41, "y");
    driver->setMaterialRendererName(40, nullptr);
    EXPECT_STREQ(driver->getMaterialRendererName(40), "x");

    // Shader materials ask for -1 and get the next index of the table.
    EXPECT_EQ(driver->setMaterialRenderer(-1, custom.get(), "shader"), 41);
    EXPECT_STREQ(driver->getMaterialRendererName(41), "shader");
    EXPECT_EQ(driver->setMaterialRenderer(-1, custom.get(), "second"), 42);
    // -1 is the value that asks for appending; -7 is refused, and so is a null renderer. Neither
    // attempt grows the table, which ends at index 42 and therefore has 43 entries.
    EXPECT_EQ(driver->setMaterialRenderer(-7, custom.get(), "bad"), -1);
    EXPECT_EQ(driver->setMaterialRenderer(50, nullptr), -1);
    EXPECT_EQ(driver->getMaterialRendererCount(), 43u);

    // Replacing an entry releases the old renderer.
    EXPECT_EQ(driver->setMaterialRenderer(40, driver->getMaterialRenderer(0), "replaced"), 40);
    // The renderer was held by the test and by entries 40, 41 and 42, four references. Replacing
    // entry 40 leaves three, and destroying the driver gives back the other two.
    EXPECT_EQ(custom->getReferenceCount(), 3);

    driver.reset();
    EXPECT_EQ(custom->getReferenceCount(), 1);
}

TEST(NullDriver, TextureCreationFlagsAndBestFormat)
{
    auto driver = core::adopt(new CRecordingDriver());
    // The two size flags exclude each other: switching 32 bit on switches 16 bit off. Clearing the
    // 16 bit flag again must not touch the 32 bit one.
    driver->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, true);
    driver->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, true);
    EXPECT_FALSE(driver->getTextureCreationFlag(ETCF_ALWAYS_16_BIT));
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_ALWAYS_32_BIT));
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));
    driver->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, false);
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_ALWAYS_32_BIT));
    driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
    EXPECT_FALSE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));

    struct Case
    {
        u32 flags;
        EColorFormat expected[6]; // for formats 0 to 4 and 7
    };
    // The rows show which rule wins. With no alpha and 32 bit together, the 16-bit formats still
    // become A8R8G8B8, whereas A8R8G8B8 itself drops to R8G8B8. With 16 bit, A8R8G8B8 becomes
    // A4R4G4B4 to keep its alpha, or R5G6B5 when alpha is not wanted. The floating point format
    // passes through unchanged in every row.
    const Case cases[] = {
        {0, {ECF_A1R5G5B5, ECF_A4R4G4B4, ECF_R5G6B5, ECF_R8G8B8, ECF_A8R8G8B8, ECF_A8R8G8B8}},
        {ETCF_NO_ALPHA_CHANNEL, {ECF_R5G6B5, ECF_R5G6B5, ECF_R5G6B5, ECF_R8G8B8, ECF_R8G8B8, ECF_A8R8G8B8}},
        {ETCF_NO_ALPHA_CHANNEL | ETCF_ALWAYS_32_BIT,
         {ECF_A8R8G8B8, ECF_A8R8G8B8, ECF_A8R8G8B8, ECF_R8G8B8, ECF_R8G8B8, ECF_A8R8G8B8}},
        {ETCF_ALWAYS_32_BIT, {ECF_A8R8G8B8, ECF_A8R8G8B8, ECF_A8R8G8B8, ECF_R8G8B8, ECF_A8R8G8B8, ECF_A8R8G8B8}},
        {ETCF_ALWAYS_16_BIT, {ECF_A1R5G5B5, ECF_A4R4G4B4, ECF_R5G6B5, ECF_R5G6B5, ECF_A4R4G4B4, ECF_A8R8G8B8}},
        {ETCF_ALWAYS_16_BIT | ETCF_NO_ALPHA_CHANNEL,
         {ECF_R5G6B5, ECF_R5G6B5, ECF_R5G6B5, ECF_R5G6B5, ECF_R5G6B5, ECF_A8R8G8B8}},
    };
    const EColorFormat formats[6] = {ECF_A1R5G5B5, ECF_A4R4G4B4, ECF_R5G6B5, ECF_R8G8B8, ECF_A8R8G8B8,
                                     ECF_A16B16G16R16F};
    for (const Case& c : cases)
    {
        // The mask clears all flags in one call, including the mip map flag that is on by default,
        // so no case inherits anything from the one before.
        driver->setTextureCreationFlag(0xFFFFFFFFu, false);
        for (u32 bit = 1; bit <= 16; bit <<= 1)
            if (c.flags & bit)
                driver->setTextureCreationFlag(bit, true);
        for (u32 i = 0; i < 6; ++i)
            EXPECT_EQ(driver->getBestTextureFormat(formats[i]), c.expected[i])
                << "flags " << c.flags << " format " << formats[i];
    }
}

TEST(NullDriver, ColorKeyOnA8R8G8B8AndA1R5G5B5)
{
    auto driver = core::adopt(new CRecordingDriver());

    // Pitch with 4 bytes of padding: the padding texel is treated like any
    // other texel of the row.
    auto texture = core::adopt(new CMemoryTexture(ECF_A8R8G8B8, 2, 2, 12));
    texture->set32(0, 0, 0x00FF00FF); // key colour with another alpha
    texture->set32(1, 0, 0x12345678);
    texture->set32(0, 1, 0x7FFF00FF); // key colour again
    texture->set32(1, 1, 0x00000000);
    // Matching ignores alpha, so 0x00FF00FF and 0x7FFF00FF both count as the key and become 0.
    // Every other texel is made opaque, which is why plain zero turns into 0xFF000000 and stays
    // distinguishable from a keyed texel.
    driver->makeColorKeyTextureByColor(texture.get(), SColor(0xFFFF00FF));
    EXPECT_EQ(texture->at32(0, 0), 0u);
    EXPECT_EQ(texture->at32(1, 0), 0xFF345678u);
    EXPECT_EQ(texture->at32(0, 1), 0u);
    EXPECT_EQ(texture->at32(1, 1), 0xFF000000u);

    // Keyed by the texel at (1, 0): row y times the width plus x.
    texture->set32(0, 0, 0x11223344);
    texture->set32(1, 0, 0x80AABBCC);
    texture->set32(0, 1, 0x00AABBCC);
    // The key colour is read from the texture itself. Both 0x80AABBCC and 0x00AABBCC share the
    // colour AABBCC and are cleared, while 0x11223344 becomes opaque.
    driver->makeColorKeyTexture(texture.get(), core::position2di(1, 0));
    EXPECT_EQ(texture->at32(0, 0), 0xFF223344u);
    EXPECT_EQ(texture->at32(1, 0), 0u);
    EXPECT_EQ(texture->at32(0, 1), 0u);
    // A position outside the texture changes nothing.
    texture->set32(0, 0, 0x11223344);
    // x = 2 is the first column past the width. The row's padding would still hold a texel there,
    // so the check has to go by the size and not by the pitch.
    driver->makeColorKeyTexture(texture.get(), core::position2di(2, 0));
    driver->makeColorKeyTexture(texture.get(), core::position2di(0, -1));
    EXPECT_EQ(texture->at32(0, 0), 0x11223344u);
    texture.reset();

    auto texture16 = core::adopt(new CMemoryTexture(ECF_A1R5G5B5, 2, 1, 4));
    texture16->set16(0, 0, 0x7C00); // red without alpha bit
    texture16->set16(1, 0, 0x001F); // blue
    // Red is 0x7C00 in this format, and the key matches although its alpha bit is clear. Blue
    // 0x001F is kept and gains the top bit, giving 0x801F.
    driver->makeColorKeyTextureByColor(texture16.get(), SColor(0xFFFF0000));
    EXPECT_EQ(texture16->at16(0, 0), 0u);
    EXPECT_EQ(texture16->at16(1, 0), 0x801Fu);
    texture16->set16(0, 0, 0x03E0);
    // The same green as its neighbour with the alpha bit set; both must go, because the bit takes
    // no part in the comparison.
    texture16->set16(1, 0, 0x83E0);
    driver->makeColorKeyTexture(texture16.get(), core::position2di(0, 0));
    EXPECT_EQ(texture16->at16(0, 0), 0u);
    EXPECT_EQ(texture16->at16(1, 0), 0u);
    texture16.reset();

    // Other formats and unlockable textures are left alone.
    auto texture565 = core::adopt(new CMemoryTexture(ECF_R5G6B5, 1, 1, 2));
    texture565->set16(0, 0, 0xF800);
    driver->makeColorKeyTextureByColor(texture565.get(), SColor(0xFFFF0000));
    EXPECT_EQ(texture565->at16(0, 0), 0xF800u);
    texture565.reset();
    auto locked = core::adopt(new CMemoryTexture(ECF_A8R8G8B8, 1, 1, 4));
    // lock now answers null. The following calls have no expectations and pass by returning
    // without touching pixels, as does the call with a null texture.
    locked->lockFails = true;
    driver->makeColorKeyTextureByColor(locked.get(), SColor(0));
    driver->makeColorKeyTexture(locked.get(), core::position2di(0, 0));
    driver->makeColorKeyTexture(nullptr, core::position2di(0, 0));
}

TEST(NullDriver, PolygonOutline)
{
    auto driver = core::adopt(new CRecordingDriver());
    // Two corners make no polygon, so nothing is drawn.
    driver->draw2DPolygon(core::vector2df(100, 50), 10.0f, SColor(0xFF00FF00), 2);
    EXPECT_TRUE(driver->draws.empty());

    driver->draw2DPolygon(core::vector2df(100, 50), 10.0f, SColor(0xFF00FF00), 4);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->modes2D, 1u);
    const CRecordingDriver::SDraw& draw = driver->draws[0];
    // A line strip needs its first point again to close: four sides take five vertices, and the
    // last equals the first.
    EXPECT_EQ(draw.vertexCount, 5u);
    EXPECT_EQ(draw.primitiveCount, 4u);
    EXPECT_EQ(draw.primitiveType, EPT_LINE_STRIP);
    EXPECT_FALSE(draw.hasIndices);
    // The outline starts straight along +y at (100, 50 + 10) and goes on to +x: corner i lies at
    // the centre plus the radius times (sin, cos) of i quarter turns. That gives (110, 50) next
    // and then y = 40.
    EXPECT_EQ(draw.vertices[0], SVertex(100, 60, 0, SColor(0xFF00FF00), 0, 0));
    EXPECT_NEAR(draw.vertices[1].pos.x, 110.0f, 1e-4f);
    EXPECT_NEAR(draw.vertices[1].pos.y, 50.0f, 1e-4f);
    EXPECT_NEAR(draw.vertices[2].pos.y, 40.0f, 1e-4f);
    EXPECT_EQ(draw.vertices[4], draw.vertices[0]);

    // A smaller polygon after a larger one reuses the kept list.
    driver->draw2DPolygon(core::vector2df(0, 0), 1.0f, SColor(0xFFFFFFFF), 3);
    // Three sides give four vertices. A count of five would mean that the last point of the
    // earlier square was drawn too.
    EXPECT_EQ(driver->draws[1].vertexCount, 4u);
}

TEST(NullDriver, ResizeMovesOnlyAFullScreenViewPort)
{
    auto driver = core::adopt(new CRecordingDriver());
    // The view port covers the whole screen at this point, so it follows the new size.
    driver->OnResize(core::dimension2du(1024, 768));
    EXPECT_EQ(driver->getViewPort(), core::recti(0, 0, 1024, 768));
    EXPECT_EQ(driver->getScreenSize(), core::dimension2du(1024, 768));

    // This view port is smaller than the screen, so the next resize must leave it alone and change
    // the screen size alone.
    driver->setViewPort(core::recti(10, 10, 100, 100));
    driver->OnResize(core::dimension2du(640, 480));
    EXPECT_EQ(driver->getViewPort(), core::recti(10, 10, 100, 100));
    EXPECT_EQ(driver->getScreenSize(), core::dimension2du(640, 480));
}

TEST(NullDriver, TwoDimensionalOperationsBuiltFromOthers)
{
    auto driver = core::adopt(new CRecordingDriver());
    auto texture = core::adopt(new CMemoryTexture(ECF_A8R8G8B8, 64, 32, 256));

    core::array<core::recti> rects;
    rects.push_back(core::recti(0, 0, 5, 8));
    rects.push_back(core::recti(5, 0, 12, 8));
    rects.push_back(core::recti(12, 0, 20, 8));
    core::array<s32> indices;
    indices.push_back(2);
    indices.push_back(0);
    indices.push_back(7); // outside the list: skipped
    indices.push_back(1);
    // The argument 1 is extra space after each part. The parts start at 100, then 100 + 8 + 1 =
    // 109, then 109 + 5 + 1 = 115; the index outside the list adds neither a part nor a gap.
    driver->draw2DImageRects(texture.get(), core::position2di(100, 10), rects, indices, 1, nullptr, SColor(0xFF0000FF),
                             true);
    ASSERT_EQ(driver->imageParts.size(), 3u);
    EXPECT_EQ(driver->imageParts[0].position, core::position2di(100, 10));
    EXPECT_EQ(driver->imageParts[0].sourceRect, rects[2]);
    EXPECT_EQ(driver->imageParts[1].position, core::position2di(109, 10));
    EXPECT_EQ(driver->imageParts[1].sourceRect, rects[0]);
    EXPECT_EQ(driver->imageParts[2].position, core::position2di(115, 10));
    EXPECT_TRUE(driver->imageParts[2].useAlphaChannel);

    driver->imageParts.clear();
    driver->draw2DImage(nullptr, core::position2di(0, 0));
    EXPECT_TRUE(driver->imageParts.empty());
    // The short form is filled in with the full texture as source, white as colour, no alpha and
    // no clipping.
    driver->draw2DImage(texture.get(), core::position2di(3, 4));
    ASSERT_EQ(driver->imageParts.size(), 1u);
    EXPECT_EQ(driver->imageParts[0].sourceRect, core::recti(0, 0, 64, 32));
    EXPECT_EQ(driver->imageParts[0].color, SColor(0xFFFFFFFF));
    EXPECT_FALSE(driver->imageParts[0].useAlphaChannel);
    EXPECT_FALSE(driver->imageParts[0].clipped);
}

TEST(NullDriver, PrimitiveCountsAndFrameRate)
{
    auto driver = core::adopt(new CRecordingDriver());
    const SVertexNormal vertices[3] = {};
    const u16 indices[3] = {0, 1, 2};

    // Frames at 0, 500, 1000 and 1499 ms keep 60 frames per second; the
    // frame at 1500 ms completes the first measuring period.
    const u32 times[] = {0, 500, 1000, 1499, 1500};
    // The driver's clock is set by hand before each frame, which makes the measured rate exact.
    // Each frame submits 100 single triangles.
    for (u32 frame = 0; frame < 5; ++frame)
    {
        driver->now = times[frame];
        ASSERT_TRUE(driver->beginScene());
        for (u32 i = 0; i < 100; ++i)
            driver->drawIndexedTriangles(vertices, 3, indices, 1);
        ASSERT_TRUE(driver->endScene());
        if (frame < 4)
        {
            EXPECT_EQ(driver->getFPS(), 60);
        }
    }
    // Five frames in 1500 ms are 3.33 a second, rounded up to 4.
    EXPECT_EQ(driver->getFPS(), 4);
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 100u);
    // 500 triangles in 1500 ms are 333.3 a second, rounded up to 334. Mode 0 is the last frame, 1
    // this average and 2 the running total; the unknown mode 7 answers like 2.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(1), 334u);
    EXPECT_EQ(driver->getPrimitiveCountDrawn(2), 500u);
    EXPECT_EQ(driver->getPrimitiveCountDrawn(7), 500u);
    EXPECT_EQ(driver->draws.back().vertexType, EVT_NORMAL);
    EXPECT_EQ(driver->draws.back().primitiveType, EPT_TRIANGLES);

    driver->drawIndexedTriangleFan(vertices, 3, indices, 1);
    EXPECT_EQ(driver->draws.back().primitiveType, EPT_TRIANGLE_FAN);
    // Drawing a null mesh buffer records nothing, so the fan is still the last entry.
    driver->drawMeshBuffer(nullptr);
    EXPECT_EQ(driver->draws.back().primitiveType, EPT_TRIANGLE_FAN);
}

TEST(NullDriver, FrameRateCounterPeriods)
{
    CFrameRateCounter counter;
    // A long first period: 2 frames over 4000 ms.
    counter.registerFrame(1000, 7);
    EXPECT_EQ(counter.getFPS(), 60u);
    counter.registerFrame(4000, 9);
    EXPECT_EQ(counter.getFPS(), 1u); // ceil(2 * 1000 / 4000)
    EXPECT_EQ(counter.getPrimitiveAverage(), 4u); // ceil(16 * 1000 / 4000)
    EXPECT_EQ(counter.getPrimitive(), 9u);
    // The next period starts at 4000; the clock may wrap around.
    counter.registerFrame(5499, 1);
    EXPECT_EQ(counter.getFPS(), 1u);
    counter.registerFrame(5500, 1);
    EXPECT_EQ(counter.getFPS(), 2u); // ceil(2 * 1000 / 1500)
    CFrameRateCounter wrapping;
    // Seen from time 0 this first frame is already far beyond 1500 ms, so it closes a period and
    // the next one starts here.
    wrapping.registerFrame(0xFFFFFF00u, 0);
    wrapping.registerFrame(0xFFFFFF00u + 100, 0);
    // 256 ms up to the wrap plus 1500 after it make 1756. The unsigned difference gives this
    // directly; a plain comparison of times would see the clock run backwards. Two frames then
    // give ceil(2000 / 1756) = 2.
    wrapping.registerFrame(1500, 0); // 1756 ms after the period start
    EXPECT_EQ(wrapping.getFPS(), 2u);
    // The total runs across periods: 7 + 9 + 1 + 1 = 18.
    EXPECT_EQ(counter.getPrimitiveTotal(), 18u);
}

TEST(NullDriver, PrimitiveCountCheckAndLights)
{
    auto driver = core::adopt(new CRecordingDriver());
    // The limit itself is still allowed, both at the default maximum and at the lowered one of
    // 65535.
    EXPECT_TRUE(driver->checkPrimitiveCount(0xFFFFFFFFu));
    driver->maximalPrimitiveCount = 65535;
    EXPECT_TRUE(driver->checkPrimitiveCount(65535));
    EXPECT_FALSE(driver->checkPrimitiveCount(70000));

    SLight light;
    light.radius = 5.0f;
    // The return value is the light's index, which getLight takes; an index past the end gives
    // null.
    EXPECT_EQ(driver->addDynamicLight(light), 0);
    light.radius = 7.0f;
    EXPECT_EQ(driver->addDynamicLight(light), 1);
    EXPECT_EQ(driver->getLightCount(), 2u);
    ASSERT_NE(driver->getLight(1), nullptr);
    EXPECT_EQ(driver->getLight(1)->radius, 7.0f);
    EXPECT_EQ(driver->getLight(2), nullptr);
    driver->deleteAllDynamicLights();
    EXPECT_EQ(driver->getLightCount(), 0u);
    EXPECT_EQ(driver->getLight(0), nullptr);

    driver->setFeatureEnabled(99, false); // ignored
    core::matrix4 moved;
    moved.setTranslation(core::vector3df(3, 4, 0));
    driver->setTransform(ETS_WORLD, moved);
    // Element 12 holds the x part of the translation.
    EXPECT_EQ(driver->getTransform(ETS_WORLD)[12], 3.0f);
    driver->setTransform(42, moved); // ignored
}

TEST(NullDriver, ShaderMaterialsAreRefused)
{
    auto driver = core::adopt(new CRecordingDriver());
    // The driver cannot run programs, so the text forms answer -1, the value that also means
    // failure when a material renderer is set.
    EXPECT_EQ(driver->addShaderMaterial("!!ARBvp1.0", "!!ARBfp1.0", nullptr, 0, 0), -1);
    EXPECT_EQ(driver->addHighLevelShaderMaterial("void main(){}", "main", 0, nullptr, "main", 0, nullptr, 0, 0), -1);
    EXPECT_EQ(driver->addShaderMaterialFromFiles("no-such-vertex-program.txt", nullptr, nullptr, 0, 0), -1);
    // The cast picks the overload that takes file names; a bare nullptr would fit the one taking
    // open files just as well.
    EXPECT_EQ(driver->addHighLevelShaderMaterialFromFiles(static_cast<const c8*>(nullptr), "main", 0,
                                                          "no-such-pixel-program.txt", "main", 0, nullptr, 0, 0),
              -1);
}

namespace
{
// Writes down the program texts the file forms hand on.
class CShaderTextDriver : public CRecordingDriver
{
public:
    // Overrides the two functions that the file forms end in. They answer 7 for high level and 8
    // for low level programs, so a test can tell from the result which of them was reached.
    explicit CShaderTextDriver(io::IFileSystem* fileSystem) : CRecordingDriver(core::dimension2du(800, 600), fileSystem)
    {
    }
    s32 addHighLevelShaderMaterial(const c8* vertexProgram, const c8*, u32, const c8* pixelProgram, const c8*, u32,
                                   IShaderCallback*, s32, s32) override
    {
        return record(vertexProgram, pixelProgram, 7);
    }
    s32 addShaderMaterial(const c8* vertexProgram, const c8* pixelProgram, IShaderCallback*, s32, s32) override
    {
        return record(vertexProgram, pixelProgram, 8);
    }
    // Copies the texts, because the test looks at them after the call has returned. A null program
    // becomes "(none)", which keeps it apart from an empty text and from a call that did not
    // happen.
    s32 record(const c8* vertexProgram, const c8* pixelProgram, s32 answer)
    {
        vertexText = vertexProgram ? vertexProgram : "(none)";
        pixelText = pixelProgram ? pixelProgram : "(none)";
        return answer;
    }
    std::string vertexText;
    std::string pixelText;
};

void writeTextFile(const char* name, const char* text)
{
    // Binary mode keeps the line break a single byte on every platform, so the text read back can
    // be compared exactly.
    std::FILE* file = std::fopen(name, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
}
} // namespace

TEST(NullDriver, ShaderProgramFilesAreReadWhole)
{
    writeTextFile("shader-vertex.txt", "vertex program text");
    writeTextFile("shader-pixel.txt", "pixel\nprogram");
    auto fileSystem = core::adopt<io::IFileSystem>(new io::CFileSystemBase());
    auto driver = core::adopt(new CShaderTextDriver(fileSystem.get()));

    EXPECT_EQ(driver->addShaderMaterialFromFiles("shader-vertex.txt", "shader-pixel.txt", nullptr, 0, 0), 8);
    EXPECT_EQ(driver->vertexText, "vertex program text");
    EXPECT_EQ(driver->pixelText, "pixel\nprogram");

    // No vertex file is named, and the program arrives as null rather than as an empty text.
    EXPECT_EQ(driver->addHighLevelShaderMaterialFromFiles(static_cast<const c8*>(nullptr), "main", 0,
                                                          "shader-pixel.txt", "main", 0, nullptr, 0, 0),
              7);
    EXPECT_EQ(driver->vertexText, "(none)");
    EXPECT_EQ(driver->pixelText, "pixel\nprogram");

    // One file object for both programs is read from its start twice.
    auto both = core::adopt<io::IReadFile>(fileSystem->createAndOpenFile(u"shader-vertex.txt"));
    ASSERT_NE(both.get(), nullptr);
    // The first read leaves the file at its end. Without going back to the start, the pixel text
    // would come out empty.
    EXPECT_EQ(driver->addHighLevelShaderMaterialFromFiles(both.get(), "main", 0, both.get(), "main", 0, nullptr, 0, 0),
              7);
    EXPECT_EQ(driver->vertexText, "vertex program text");
    EXPECT_EQ(driver->pixelText, "vertex program text");
    both.reset();

    // A missing file: -1, nothing handed on, the other file released.
    driver->vertexText.clear();
    // The vertex file exists, so this shows that both files must open before anything is passed
    // on. The text was cleared above, and a call to record would have left at least "(none)" in
    // it.
    EXPECT_EQ(driver->addShaderMaterialFromFiles("shader-vertex.txt", "no-such-pixel.txt", nullptr, 0, 0), -1);
    EXPECT_EQ(driver->addHighLevelShaderMaterialFromFiles("no-such-vertex.txt", "main", 0, "shader-pixel.txt",
                                                          "main", 0, nullptr, 0, 0),
              -1);
    EXPECT_TRUE(driver->vertexText.empty());
}
