/*
 * Checks a Direct3D 9 driver against a recording device, which logs calls as text and keeps the
 * states, textures and vertices it was given. One fixture applies materials in 2D mode or draws,
 * then compares the log or the resulting states; the other turns small images into textures and
 * reads their levels back from the recorded surfaces. The log keeps growing during a test, so it
 * is cleared before a step whose exact calls matter. Failures are armed on the recorder before the
 * call that should meet them, and warnings are read from captured output.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/Texture.h"
#include "engine/video/d3d/D3D9Texture.h"
#include "tests/video/d3d/D3DTestDriver.h"

using namespace ketra;
using namespace ketra::video;
using namespace ketra::video::test;
namespace d3dl = ketra::video::d3d;

namespace
{
// One layer is set so that layers[0] counts as in use; tests that need more fields change the
// returned copy.
CRenderMaterial materialOf(s32 type, f32 parameter = 0.0f)
{
    CRenderMaterial material;
    material.materialType = type;
    material.materialTypeParam = parameter;
    material.layerCount = 1;
    return material;
}

// The image comes back with its creation reference, which the caller has to adopt. Without pixels
// it is filled with opaque grey; otherwise the list must hold at least width * height colours, row
// by row, because it is indexed without a check.
CImageBuffer* imageOf(s32 width, s32 height, const std::vector<u32>& pixels = {})
{
    CImageBuffer* image = new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(width, height));
    // The data is filled as one run of 32-bit values, which relies on the rows following one
    // another without padding.
    u32* data = static_cast<u32*>(image->getData());
    for (s32 i = 0; i < width * height; ++i)
        data[i] = pixels.empty() ? 0xFF808080u : pixels[static_cast<size_t>(i)];
    return image;
}

class D3D9StatesTest : public D3D9RecordedTest
{
protected:
    // Applies a material in 2D mode and answers the device calls it made.
    std::vector<std::string> apply2D(const CRenderMaterial& material)
    {
        // Clearing first limits the answer to this application. What the driver remembers of the
        // previous material stays, so results depend on the order of calls within a test.
        recorder().clearCalls();
        driver->setMaterial(material);
        driver->setRenderStates2DMode();
        return recorder().calls();
    }
};

TEST_F(D3D9StatesTest, RepeatedModeWithTheSameMaterialCallsNothing)
{
    const CRenderMaterial material = materialOf(EMT_SPRITE_COLOR_MODULATE);
    EXPECT_FALSE(apply2D(material).empty());
    EXPECT_TRUE(apply2D(material).empty());
    // Changing the transformation sends the 2D projection again, nothing else.
    driver->setTransform(ETS_WORLD, core::matrix4());
    // The whole list is compared, so an additional call or the reverse order fails too.
    EXPECT_EQ(apply2D(material), (std::vector<std::string>{"setTransform(VIEW)", "setTransform(PROJECTION)"}));
}

TEST_F(D3D9StatesTest, TwoDimensionalProjectionPutsPixelCentresOnPixels)
{
    // A pixel is 2/320 wide in clip space, so half a pixel is 1/320. Direct3D 9 has its pixel
    // centres at whole coordinates, hence the shift left and up: x = 0 gives -1 - 1/320.
    apply2D(materialOf(EMT_SOLID));
    const f32* m = device->transform(d3dl::TS_PROJECTION).m;
    // Pixel (0, 0) lands half a pixel inside the upper-left corner.
    const f32 x = 0.0f * m[0] + m[12];
    // Clip space y points up while screen y points down, so the half pixel is added at the top
    // edge instead of subtracted.
    const f32 y = 0.0f * m[5] + m[13];
    EXPECT_FLOAT_EQ(x, -1.0f - 1.0f / 320.0f);
    EXPECT_FLOAT_EQ(y, 1.0f + 1.0f / 240.0f);
    // The points at 0 check the offset alone. This one fixes the scale as well: 320 * m[0] must be
    // 2, and 2 - 1 - 1/320 is 1 - 1/320.
    EXPECT_FLOAT_EQ(320.0f * m[0] + m[12], 1.0f - 1.0f / 320.0f);
}

TEST_F(D3D9StatesTest, AlphaReferenceOfTheAlphaChannelMaterial)
{
    // The reference is the parameter times 255, rounded down: 0.5 gives 127.5 and so 127, 0.25
    // gives 63.75 and so 63. A parameter of 0 is the exception and gives the same 127 as 0.5.
    const std::pair<f32, u32> cases[] = {{0.0f, 127}, {0.5f, 127}, {1.0f, 255}, {0.25f, 63}};
    for (const auto& [parameter, reference] : cases)
    {
        apply2D(materialOf(EMT_TRANSPARENT_ALPHA_CHANNEL, parameter));
        EXPECT_EQ(device->renderState(d3dl::RS_ALPHAREF), reference) << parameter;
        EXPECT_EQ(device->renderState(d3dl::RS_ALPHATESTENABLE), 1u);
        EXPECT_EQ(device->renderState(d3dl::RS_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(device->renderState(d3dl::RS_ZWRITEENABLE), 0u) << "transparent materials write no depth";
    }
}

// The blend factors and the colour modulation travel in a single float parameter, and the driver
// has to take them apart again.
TEST_F(D3D9StatesTest, OneTextureBlendUnpacksItsFactors)
{
    struct Case
    {
        u32 modulation, source, destination;
        u32 blend, srcBlend, destBlend, colorOp, alphaOp;
    };
    // The first row keeps blending on with ONE and ZERO, while the second turns it off. Only the
    // row with the source alpha factors expects the alpha operation SELECTARG1; the others disable
    // it. Destination 12 is expected to reach the device as 0.
    const Case cases[] = {
        {0, 1, 0, 1, d3dl::BLEND_ONE, d3dl::BLEND_ZERO, d3dl::TOP_MODULATE, d3dl::TOP_DISABLE},
        {0, 4, 0, 0, 0, 0, d3dl::TOP_MODULATE, d3dl::TOP_DISABLE},
        {2, 6, 7, 1, d3dl::BLEND_SRCALPHA, d3dl::BLEND_INVSRCALPHA, d3dl::TOP_MODULATE2X, d3dl::TOP_SELECTARG1},
        {4, 2, 12, 1, d3dl::BLEND_DESTCOLOR, 0, d3dl::TOP_MODULATE4X, d3dl::TOP_DISABLE},
    };
    for (const Case& c : cases)
    {
        // A Direct3D 9 reset puts the states back to their defaults, so a case cannot pass on
        // factors left by the one before.
        d3d->resetDevice();
        // Modulation sits above bit 16, source in bits 8 to 15 and destination in the low byte: 2,
        // 6, 7 pack to 131072 + 1536 + 7 = 132615. A float holds whole numbers exactly up to 2^24,
        // so nothing is lost here.
        const f32 packed = static_cast<f32>((c.modulation << 16) | (c.source << 8) | c.destination);
        apply2D(materialOf(EMT_ONETEXTURE_BLEND, packed));
        EXPECT_EQ(device->renderState(d3dl::RS_ALPHABLENDENABLE), c.blend) << packed;
        // With blending off the device ignores the two factors, so they are left unchecked.
        if (c.blend)
        {
            EXPECT_EQ(device->renderState(d3dl::RS_SRCBLEND), c.srcBlend) << packed;
            EXPECT_EQ(device->renderState(d3dl::RS_DESTBLEND), c.destBlend) << packed;
        }
        EXPECT_EQ(device->stageState(0, d3dl::TSS_COLOROP), c.colorOp) << packed;
        EXPECT_EQ(device->stageState(0, d3dl::TSS_ALPHAOP), c.alphaOp) << packed;
    }
}

TEST_F(D3D9StatesTest, SpriteBlendingFollowsTheAdditiveFlag)
{
    CRenderMaterial material = materialOf(EMT_SPRITE_COLOR_MODULATE);
    apply2D(material);
    EXPECT_EQ(device->renderState(d3dl::RS_DESTBLEND), d3dl::BLEND_INVSRCALPHA);
    // The material type stays the same here. A driver that compared types alone would skip the
    // change and leave the destination factor at INVSRCALPHA.
    material.additiveBlending = 1;
    const std::vector<std::string> calls = apply2D(material);
    EXPECT_EQ(device->renderState(d3dl::RS_DESTBLEND), d3dl::BLEND_ONE);
    // The 4 is the Direct3D value of MODULATE. Counting, rather than searching, also catches the
    // operation being sent twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setTextureStageState(0, ALPHAOP, 4)"), 1);
    material.materialType = EMT_SPRITE_COLOR_ADD;
    apply2D(material);
    EXPECT_EQ(device->stageState(0, d3dl::TSS_COLOROP), d3dl::TOP_ADD);
}

TEST_F(D3D9StatesTest, SecondAdditiveMaterialOnlyRunsTheBasicStates)
{
    CRenderMaterial material = materialOf(EMT_TRANSPARENT_ADD_COLOR);
    apply2D(material);
    EXPECT_EQ(device->renderState(d3dl::RS_ZWRITEENABLE), 0u);
    material.diffuseColor = SColor(0xFF00FF00);
    // The diffuse colour is the one field that changed, so the states of the material type must
    // not be sent again; an exact list proves that.
    EXPECT_EQ(apply2D(material), (std::vector<std::string>{"setMaterial()"}));
}

TEST_F(D3D9StatesTest, BasicStatesTranslateTheMaterialFields)
{
    CRenderMaterial material = materialOf(EMT_SOLID);
    material.wireframe = 1;
    material.backfaceCulling = 0;
    material.frontfaceCulling = 1;
    material.zBuffer = ECFN_GREATER;
    material.colorMask = ECP_RED | ECP_ALPHA;
    material.layers[0].textureWrap = ETC_MIRROR;
    // The bias counts in eighths of a level: -4 arrives at the sampler as -0.5.
    material.layers[0].lodBias = -4;
    // Asking for 32 is deliberate: the sampler must receive 16, and the magnification filter must
    // become anisotropic.
    material.layers[0].anisotropicFilter = 32;
    material.layers[0].trilinearFilter = 1;
    apply2D(material);
    EXPECT_EQ(device->renderState(d3dl::RS_FILLMODE), d3dl::FILL_WIREFRAME);
    EXPECT_EQ(device->renderState(d3dl::RS_CULLMODE), d3dl::CULL_CW);
    EXPECT_EQ(device->renderState(d3dl::RS_ZFUNC), d3dl::CMP_GREATER);
    // Direct3D gives red bit 1 and alpha bit 8 in the write mask, so the two together are 9.
    EXPECT_EQ(device->renderState(d3dl::RS_COLORWRITEENABLE), 0x9u);
    EXPECT_EQ(device->samplerState(0, d3dl::SAMP_ADDRESSU), d3dl::TADDRESS_MIRROR);
    // Sampler states are 32-bit integers, and this one carries the bits of a float, so it is
    // turned back before the comparison.
    EXPECT_EQ(d3dl::bitsFloat(device->samplerState(0, d3dl::SAMP_MIPMAPLODBIAS)), -0.5f);
    EXPECT_EQ(device->samplerState(0, d3dl::SAMP_MAXANISOTROPY), 16u);
    EXPECT_EQ(device->samplerState(0, d3dl::SAMP_MAGFILTER), d3dl::TEXF_ANISOTROPIC);
    EXPECT_EQ(device->samplerState(0, d3dl::SAMP_MIPFILTER), d3dl::TEXF_LINEAR);

    // Out-of-range values: clamp 7 wraps, comparison 9 leaves the depth test.
    material.layers[0].textureWrap = 7;
    material.zBuffer = 9;
    const std::vector<std::string> calls = apply2D(material);
    EXPECT_EQ(device->samplerState(0, d3dl::SAMP_ADDRESSU), d3dl::TADDRESS_WRAP);
    for (const std::string& line : calls)
        EXPECT_EQ(line.find("ZFUNC"), std::string::npos) << line;
    // GREATER is left from the first application; the invalid comparison must neither replace it
    // nor reset it to a default.
    EXPECT_EQ(device->renderState(d3dl::RS_ZFUNC), d3dl::CMP_GREATER);
}

TEST_F(D3D9StatesTest, RenderersOfTheFixedFunctionTypes)
{
    // Renderers are looked up by the number of the material type, so the numbers in between must
    // answer null rather than a neighbouring renderer.
    const s32 withRenderer[] = {0, 1, 9, 10, 11, 12, 13, 14, 15, 16, 23, 24, 25, 26};
    for (s32 type : withRenderer)
        EXPECT_NE(driver->getMaterialRenderer(static_cast<u32>(type)), nullptr) << type;
    for (s32 type : {2, 8, 17, 22})
        EXPECT_EQ(driver->getMaterialRenderer(static_cast<u32>(type)), nullptr) << type;
    EXPECT_TRUE(driver->getMaterialRenderer(EMT_TRANSPARENT_VERTEX_ALPHA)->isTransparent());
    EXPECT_FALSE(driver->getMaterialRenderer(EMT_TRANSPARENT_ALPHA_CHANNEL_REF)->isTransparent());
    driver->setMaterial(materialOf(EMT_SOLID));
    // Starts as the opposite of the expected answer, so the check cannot pass unless the call
    // really returned false.
    bool answered = true;
    const std::string log = captured([&] { answered = d3d->setPixelShaderConstant("colour", nullptr, 0); });
    EXPECT_FALSE(answered);
    EXPECT_NE(log.find("INF: Invalid material to set variable in."), std::string::npos);
}

TEST_F(D3D9StatesTest, ImagePartIsClippedWithItsTextureCoordinates)
{
    auto image = core::adopt<CImageBuffer>(imageOf(64, 64));
    auto texture = core::adopt<ITexture>(driver->addTexture(image.get()));
    // The image is let go before drawing, so the draw has to work from the texture alone.
    image.reset();
    ASSERT_NE(texture.get(), nullptr);
    // The rectangle runs from left 10 to right 40. The part covers x 0 to 64 and y 0 to 32, so x
    // 10 to 40 and the full 32 rows remain.
    const core::recti clip(10, 0, 40, 240);
    driver->draw2DImagePart(texture.get(), core::position2di(0, 0), core::recti(0, 0, 64, 32), &clip);
    // A vertex takes 36 bytes: position 12, normal 12, colour 4 and texture coordinates 8. The
    // test stops here on another size, since the copy below reads four whole vertices.
    ASSERT_EQ(device->lastVertices().size(), 4u * 36u);
    SVertexNormal quad[4];
    std::memcpy(quad, device->lastVertices().data(), sizeof(quad));
    // 30 pixels from source x 10, positions in clip space of 320 x 240.
    EXPECT_FLOAT_EQ(quad[0].uv.x, 10.5f / 64.0f);
    EXPECT_FLOAT_EQ(quad[1].uv.x, 40.5f / 64.0f);
    EXPECT_FLOAT_EQ(quad[0].pos.x, (10.0f - 160.0f) / 160.0f);
    EXPECT_FLOAT_EQ(quad[2].pos.y, (120.0f - 32.0f) / 120.0f);
    // Two triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(device->lastIndices(), (std::vector<u16>{0, 1, 2, 0, 2, 3}));

    // The visible draw above is still in the log and would be counted otherwise.
    recorder().clearCalls();
    driver->draw2DImagePart(texture.get(), core::position2di(400, 0), core::recti(0, 0, 64, 32));
    EXPECT_EQ(recorder().count("drawIndexedPrimitiveUP"), 0u) << "entirely outside the target";
}

TEST_F(D3D9StatesTest, PixelsAndStencilModeDrawOnlyWhereAllowed)
{
    struct Case
    {
        u32 x;
        u32 draws;
    };
    // The target is 320 wide and the bound includes the width itself: x = 320 still reaches the
    // device, 321 does not.
    for (const Case& c : {Case{320, 1}, Case{321, 0}})
    {
        recorder().clearCalls();
        driver->drawPixel(c.x, 0, SColor(0xFFFFFFFF));
        EXPECT_EQ(recorder().count("drawPrimitiveUP"), c.draws) << c.x;
    }
    // A driver without a stencil buffer draws no shadow; in stencil mode no list is drawn.
    recorder().clearCalls();
    driver->drawStencilShadow();
    EXPECT_EQ(recorder().count("draw"), 0u);
}

TEST_F(D3D9StatesTest, VertexListsUseTheFormatOfTheirType)
{
    const SVertex triangle[3] = {SVertex(0, 0, 0, SColor(0xFFFFFFFF), 0, 0), SVertex(10, 0, 0, SColor(0xFFFFFFFF), 1, 0),
                                 SVertex(0, 10, 0, SColor(0xFFFFFFFF), 0, 1)};
    const u16 indices[3] = {0, 1, 2};
    driver->setMaterial(materialOf(EMT_SOLID));
    driver->setRenderStates2DMode();
    // Cleared after the 2D mode is set, so the list below shows that the two draws add no state
    // calls of their own.
    recorder().clearCalls();
    driver->drawVertexPrimitiveList(triangle, 3, indices, 1, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    driver->drawVertexPrimitiveList(triangle, 3, indices, 1, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    // The arguments are primitive type (4 is a triangle list), lowest index, vertex count,
    // primitive count, index format and vertex size. The 24 bytes are position 12, colour 4 and
    // texture coordinates 8.
    EXPECT_EQ(recorder().calls(), (std::vector<std::string>{"drawIndexedPrimitiveUP(4, 0, 3, 1, INDEX16, 24)",
                                                            "drawIndexedPrimitiveUP(4, 0, 3, 1, INDEX16, 24)"}));
    // Direct3D 9 has no line loop, so it goes out as two draws: a line strip (type 3) and a
    // separate indexed line (type 2). The log is not cleared in between; the type number tells
    // these draws from the triangles.
    driver->drawVertexPrimitiveList(triangle, 3, nullptr, 2, EVT_STANDARD, EIT_16BIT, EPT_LINE_LOOP);
    EXPECT_TRUE(recorder().contains("drawPrimitiveUP(3, 1, 24)"));
    EXPECT_TRUE(recorder().contains("drawIndexedPrimitiveUP(2, 0, 3, 1, INDEX16, 24)"));
    // Points without indices are drawn in list order.
    driver->drawVertexPrimitiveList(triangle, 3, nullptr, 3, EVT_STANDARD, EIT_16BIT, EPT_POINTS);
    EXPECT_TRUE(recorder().contains("drawPrimitiveUP(1, 3, 24)"));
}

// Textures.

class D3D9TextureTest : public D3D9RecordedTest
{
protected:
    // The temporary holds the image until addTexture has returned and then gives up the reference,
    // so callers must not use their pointer afterwards unless they hold another one.
    ITexture* textureOf(CImageBuffer* image)
    {
        // Takes over the image; the texture comes with its creation reference.
        return driver->addTexture(core::adopt(image).get());
    }
    // Rows are found by the surface's pitch in bytes, and x then counts 32-bit pixels. It
    // therefore suits 32-bit formats alone, and the coordinates are not checked.
    static u32 pixelOf(d3dl::CRecordingTexture* texture, u32 level, u32 x, u32 y)
    {
        d3dl::CRecordingSurface* surface = texture->level(level);
        return reinterpret_cast<const u32*>(surface->pixels() + y * surface->pitch())[x];
    }
    // Both casts are unchecked: the texture must come from the Direct3D 9 driver running on the
    // recording device.
    static d3dl::CRecordingTexture* recorded(ITexture* texture)
    {
        return static_cast<d3dl::CRecordingTexture*>(static_cast<CD3D9Texture*>(texture)->getDX9Texture());
    }
};

TEST_F(D3D9TextureTest, SizesFollowTheDeviceLimits)
{
    struct Case
    {
        u32 textureCaps;
        u32 maximum;
        core::dimension2di image;
        core::dimension2di texture;
    };
    // For 100 x 60, powers of two give 128 x 64, and the square rule then raises the height to
    // 128. In the last row both sides come out at 32, although the loop sets a maximum for the
    // width alone.
    const Case cases[] = {
        {d3dl::PTEXTURECAPS_MIPMAP, 4096, {100, 60}, {100, 60}},
        {d3dl::PTEXTURECAPS_POW2 | d3dl::PTEXTURECAPS_SQUAREONLY, 4096, {100, 60}, {128, 128}},
        {d3dl::PTEXTURECAPS_POW2, 4096, {100, 60}, {128, 64}},
        {0, 32, {100, 60}, {32, 32}},
    };
    for (const Case& c : cases)
    {
        // The limits are changed before the driver is created, and a new driver is made for each
        // case, so that it starts out with them.
        recorder().config.caps.textureCaps = c.textureCaps;
        recorder().config.caps.maxTextureWidth = c.maximum;
        driver = nullptr;
        SCreated created = createRecorded(parameters);
        driver = created.driver;
        auto texture = core::adopt<ITexture>(textureOf(imageOf(c.image.width, c.image.height)));
        ASSERT_NE(texture.get(), nullptr);
        EXPECT_EQ(texture->getSize(), c.texture);
        // The original size stays that of the image even when the texture was enlarged or scaled
        // down.
        EXPECT_EQ(texture->getOriginalSize(), c.image);
        // The image lands in the upper-left corner, scaled down when too large.
        EXPECT_EQ(pixelOf(recorded(texture.get()), 0, 0, 0), 0xFF808080u);
    }
}

TEST_F(D3D9TextureTest, MipLevelsAreBoxFilteredDownToOnePixel)
{
    // 4 x 1: the one-pixel-high level repeats its row instead of reading past it.
    const std::vector<u32> row = {0xFF000000, 0xFF0000FF, 0x80FF0000, 0x0000FF00};
    auto texture = core::adopt<ITexture>(textureOf(imageOf(4, 1, row)));
    ASSERT_TRUE(texture->hasMipMaps());
    d3dl::CRecordingTexture* levels = recorded(texture.get());
    ASSERT_EQ(levels->getLevelCount(), 3u);
    // Blue is (0 + 255) / 2 = 127, or 7F. In the next pixel alpha is (80 + 00) / 2 = 40 in
    // hexadecimal.
    EXPECT_EQ(pixelOf(levels, 1, 0, 0), 0xFF00007Fu);
    EXPECT_EQ(pixelOf(levels, 1, 1, 0), 0x407F7F00u);
    // Made from the rounded values of level 1, not from the image: alpha (FF + 40) / 2 gives 9F,
    // and 7F / 2 gives 3F in the three colours.
    EXPECT_EQ(pixelOf(levels, 2, 0, 0), 0x9F3F3F3Fu);
    // The levels pointer belongs to this texture, so it is fetched again after each new texture is
    // made.
    texture.reset();

    // 5 x 5 (odd): 2 x 2 then 1 x 1.
    std::vector<u32> square(25, 0xFF000000u);
    square[0] = 0xFFFFFFFFu;
    texture = core::adopt<ITexture>(textureOf(imageOf(5, 5, square)));
    levels = recorded(texture.get());
    ASSERT_EQ(levels->getLevelCount(), 3u);
    // One white pixel among four gives 255 / 4 = 63, or 3F; the next level gives 63 / 4 = 15, or
    // 0F.
    EXPECT_EQ(pixelOf(levels, 1, 0, 0), 0xFF3F3F3Fu);
    EXPECT_EQ(pixelOf(levels, 1, 1, 1), 0xFF000000u);
    EXPECT_EQ(pixelOf(levels, 2, 0, 0), 0xFF0F0F0Fu);
    texture.reset();

    // 24 bits (the JPEG pictures): each channel averaged, rounded down, in
    // the device's byte order (blue, green, red).
    CImageBuffer* rgb = new CImageBuffer(content::SContentRef(), ECF_R8G8B8, core::dimension2di(2, 2));
    // The sums are 101 for red, 201 for green and 301 for blue; divided by 4 and rounded down they
    // give 25, 50 and 75.
    const u8 rgbPixels[12] = {10, 20, 30, 20, 40, 60, 30, 60, 90, 41, 81, 121};
    std::memcpy(rgb->getData(), rgbPixels, sizeof(rgbPixels));
    texture = core::adopt<ITexture>(textureOf(rgb));
    levels = recorded(texture.get());
    ASSERT_EQ(levels->getLevelCount(), 2u);
    const u8* smaller = levels->level(1)->pixels();
    EXPECT_EQ((std::vector<u32>{smaller[0], smaller[1], smaller[2]}), (std::vector<u32>{75, 50, 25}));
    texture.reset();

    // Without the flag one level is asked for and nothing is regenerated.
    driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
    texture = core::adopt<ITexture>(textureOf(imageOf(4, 4)));
    EXPECT_EQ(recorded(texture.get())->getLevelCount(), 1u);
    EXPECT_FALSE(texture->hasMipMaps());
    recorder().clearCalls();
    texture->regenerateMipMapLevels();
    EXPECT_TRUE(recorder().calls().empty());
}

TEST_F(D3D9TextureTest, RefusedFormatsFallBackToSixteenBits)
{
    recorder().failCall("createTexture", d3dl::ERR_INVALIDCALL);
    auto texture = core::adopt(textureOf(imageOf(8, 4)));
    // The third argument is the level count, where 0 asks Direct3D for the full chain. The second
    // attempt repeats the size and changes the format alone.
    EXPECT_EQ(recorder().callsStartingWith("createTexture"),
              (std::vector<std::string>{"createTexture(8, 4, 0, 0, A8R8G8B8, 1)", "createTexture(8, 4, 0, 0, A1R5G5B5, 1)"}));
    EXPECT_EQ(texture->getColorFormat(), ECF_A1R5G5B5);
    // Eight pixels of two bytes make a row of 16 bytes.
    EXPECT_EQ(texture->getPitch(), 16u);
    texture.reset();

    // Two failures refuse the 32-bit format and its 16-bit replacement alike. A texture object
    // still comes back, and its lock must answer null.
    recorder().failCall("createTexture", d3dl::ERR_INVALIDCALL, 2);
    std::string log;
    log = captured([&] { texture = core::adopt(textureOf(imageOf(8, 4))); });
    EXPECT_NE(log.find("WRN: Could not create DIRECT3D9 Texture."), std::string::npos) << log;
    EXPECT_EQ(texture->lock(), nullptr);
}

TEST_F(D3D9TextureTest, MipLevelsThatCannotBeMadeAreReportedAsFailures)
{
    // A4R4G4B4 levels have no filter: the failure is answered, not hidden.
    CImageBuffer* fourBits = new CImageBuffer(content::SContentRef(), ECF_A4R4G4B4, core::dimension2di(4, 4));
    std::memset(fourBits->getData(), 0, fourBits->getImageDataSizeInBytes());
    core::ref_ptr<ITexture> texture;
    // Creating the texture already builds the levels, so the warning appears here; the direct call
    // below then shows the returned failure.
    std::string unsupported = captured([&] { texture = core::adopt(textureOf(fourBits)); });
    EXPECT_NE(unsupported.find("WRN: Unsupported mipmap format, cannot copy."), std::string::npos) << unsupported;
    EXPECT_FALSE(static_cast<CD3D9Texture*>(texture.get())->createMipMaps(1));

    texture = core::adopt(textureOf(imageOf(4, 4)));
    auto* d3dTexture = static_cast<CD3D9Texture*>(texture.get());
    // Success is shown first, so the later false can be put down to the failed lock. That failure
    // is armed only after creation, which builds levels too and could use it up.
    EXPECT_TRUE(d3dTexture->createMipMaps(1));
    // A level that cannot be locked ends the chain with a failure.
    recorder().failCall("surface.lockRect", d3dl::E_FAILED);
    bool made = true;
    const std::string log = captured([&] { made = d3dTexture->createMipMaps(1); });
    EXPECT_FALSE(made);
    EXPECT_NE(log.find("WRN: Could not lock upper texture for mip map generation"), std::string::npos) << log;
}

TEST_F(D3D9TextureTest, ATextureDestroyedWhileBoundLeavesItsStage)
{
    // Each texture is made when the one before it, still bound, is gone: the
    // allocator may well put it at the same address, and it must be bound
    // all the same rather than the stage keep showing the old picture.
    for (u32 round = 0; round < 4; ++round)
    {
        // The factor gives a different colour in each round, up to C0F120 in round 3, which stays
        // clear of the alpha byte.
        const std::vector<u32> pixels(16, 0xFF000000u | (round * 0x405060u));
        auto texture = core::adopt<ITexture>(textureOf(imageOf(4, 4, pixels)));
        d3dl::CRecordingTexture* made = recorded(texture.get());
        driver->draw2DImagePart(texture.get(), {0, 0}, core::recti(0, 0, 4, 4));
        EXPECT_EQ(device->texture(0), made) << "round " << round;
        // Dropping the last reference while the texture is on stage 0 must make the driver clear
        // that stage, which the next line reads from the device.
        texture.reset();
        EXPECT_EQ(device->texture(0), nullptr) << "round " << round;
    }

    // A texture released after its driver still knows its driver type and
    // leaves the driver alone.
    auto survivor = core::adopt<ITexture>(textureOf(imageOf(4, 4)));
    driver->draw2DImagePart(survivor.get(), {0, 0}, core::recti(0, 0, 4, 4));
    // The draw above left the texture bound, so the driver goes away while a texture it knows is
    // still alive.
    d3d = nullptr;
    driver = nullptr;
    EXPECT_EQ(survivor->getDriverType(), EDT_DIRECT3D9);
    survivor.reset();
}

TEST_F(D3D9TextureTest, TexturesOfAnotherDriverAreRefused)
{
    // The OpenGL driver type is what makes this texture foreign; the other methods are stubs that
    // satisfy the interface.
    class CForeignTexture : public ITexture
    {
    public:
        void* lock(bool) override { return nullptr; }
        void unlock() override {}
        const core::dimension2di& getOriginalSize() const override { return m_size; }
        const core::dimension2di& getSize() const override { return m_size; }
        EDriverType getDriverType() const override { return EDT_OPENGL; }
        EColorFormat getColorFormat() const override { return ECF_A8R8G8B8; }
        u32 getPitch() const override { return 0; }
        void regenerateMipMapLevels() override {}
        CImageBuffer* getImage() const override { return nullptr; }
        void dropImage() override {}

    private:
        core::dimension2di m_size{4, 4};
    };
    auto foreign = core::adopt(new CForeignTexture());
    std::string log = captured([&] { driver->draw2DImagePart(foreign.get(), {0, 0}, core::recti(0, 0, 4, 4)); });
    EXPECT_NE(log.find("ERR: Fatal Error: Tried to set a texture not owned by this driver."), std::string::npos);
    // Setting a render target reports the refusal twice, by its answer and in the log, while the
    // draw above can show it in the log alone.
    log = captured([&] { EXPECT_FALSE(driver->setRenderTarget(foreign.get())); });
    EXPECT_NE(log.find("ERR: Fatal Error: Tried to set a texture not owned by this driver."), std::string::npos);
}
} // namespace
