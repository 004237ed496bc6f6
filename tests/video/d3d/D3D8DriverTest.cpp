#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/Texture.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3D9Texture.h"
#include "tests/video/d3d/D3DTestDriver.h"

using namespace ketra;
using namespace ketra::video;
using namespace ketra::video::test;
namespace d3dl = ketra::video::d3d;

namespace
{
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Starts from the common Direct3D test parameters and lets the caller change them before the
// driver is made. The default adjust is an empty function, which tests as false and is skipped.
SCreated createD3D8(const std::function<void(SKetraCreationParameters&)>& adjust = {})
{
    SKetraCreationParameters parameters = d3dParameters(EDT_DIRECT3D8);
    if (adjust)
        adjust(parameters);
    return createRecorded(parameters);
}
} // namespace

// Each row breaks one step of creation: loading the library, finding its entry point, reading the
// display mode or making the device. Each must end in a null driver and a message that names the
// step.
TEST(D3D8Driver, CreationFailuresUseItsOwnTexts)
{
    struct Case
    {
        std::function<void()> arrange;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {[] { recorder().config.missingModules = {"d3d8.dll"}; }, {"ERR: Error, could not load d3d8.dll."}},
        {[] { recorder().config.missingProcs = {"Direct3DCreate8"}; },
         {"ERR: Error, could not get proc adress of Direct3DCreate8."}},
        {[] { recorder().failCall("getAdapterDisplayMode", d3dl::E_FAILED); },
         {"ERR: Error: Could not get Adapter Display mode."}},
        {[] { recorder().failCall("createDevice", d3dl::E_FAILED, 3); }, {"ERR: Was not able to create Direct3D8 device."}},
    };
    for (const Case& c : cases)
    {
        recorder().reset();
        // Arranged after the reset, so that each row starts without the failure of the row before,
        // and ahead of creation, which is where the failure has to strike.
        c.arrange();
        SCreated created = createD3D8();
        EXPECT_EQ(created.driver.get(), nullptr);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(has(created.log, line)) << created.log;
        // A failure late in creation, such as at the device, must still release the objects made
        // before it.
        EXPECT_EQ(recorder().liveObjects(), 0);
    }
}

TEST(D3D8Driver, NamesItselfAndAnswersItsOwnFeatures)
{
    recorder().reset();
    // Render to target is expected below even though the capabilities report no simultaneous
    // targets, so the answer does not depend on that number.
    recorder().config.caps.numSimultaneousRTs = 0;
    SCreated created = createD3D8();
    ASSERT_NE(created.driver.get(), nullptr) << created.log;
    EXPECT_TRUE(has(created.log, "INF: Using renderer: Direct3D 8.1")) << created.log;
    EXPECT_TRUE(recorder().contains("Direct3DCreate8(120)"));
    EXPECT_EQ(created.driver->getDriverType(), EDT_DIRECT3D8);
    EXPECT_EQ(created.driver->getColorFormat(), ECF_R5G6B5);
    EXPECT_EQ(created.driver->getVendorInfo(), core::stringc("Not available on this driver."));
    EXPECT_TRUE(created.driver->queryFeature(EVDF_RENDER_TO_TARGET));
    EXPECT_FALSE(created.driver->queryFeature(EVDF_HLSL));
    // Formats go through the vertex shader call; anisotropy is set on each stage.
    EXPECT_TRUE(recorder().contains("setVertexShader(0x142)"));
    EXPECT_EQ(recorder().count("setFVF"), 0u);
    EXPECT_EQ(recorder().count("setTextureStageState(3, MAXANISOTROPY, 16)"), 1u);
    // Dropping the driver here, while the recorder is still being watched, lets the next line show
    // that it released what it created.
    created.driver = nullptr;
    EXPECT_EQ(recorder().liveObjects(), 0);
}

// Looks for a sample count by stepping down from the one asked for, with 2 as the lowest worth
// trying.
TEST(D3D8Driver, AntiAliasingStartsAtTwo)
{
    struct Case
    {
        u8 asked;
        u32 offered;
        u32 checks;
        u32 chosen;
        bool warned;
    };
    // Asking for 1 makes no check and no warning. Asking for 2 when none is offered makes one
    // check, fails and warns. Asking for 8 with 4 offered tries 8, 7, 6, 5 and 4, which is five
    // checks, and settles on 4.
    const Case cases[] = {{1, 16, 0, 0, false}, {2, 0, 1, 0, true}, {8, 4, 5, 4, false}};
    for (const Case& c : cases)
    {
        recorder().reset();
        recorder().config.maxMultiSample = c.offered;
        SCreated created = createD3D8([&](SKetraCreationParameters& p) { p.antiAlias = c.asked; });
        ASSERT_NE(created.driver.get(), nullptr);
        EXPECT_EQ(recorder().count("checkDeviceMultiSampleType"), c.checks) << int(c.asked);
        EXPECT_EQ(recorder().device()->presentParameters().multiSampleType, c.chosen);
        // The render state has to agree with the present parameters: on when a sample count was
        // chosen, off when it stayed 0.
        EXPECT_EQ(recorder().device()->renderState(d3dl::RS_MULTISAMPLEANTIALIAS), c.chosen ? 1u : 0u);
        EXPECT_EQ(has(created.log, "Anti aliasing disabled because hardware/driver lacks necessary caps."), c.warned);
    }
}

TEST(D3D8Driver, FrameTextsVerticalBlankAndReset)
{
    recorder().reset();
    recorder().config.caps.caps = d3dl::CAPS_READ_SCANLINE;
    // Two polls of the raster status answer outside the blank and the third falls inside it, which
    // gives the count of 3 expected below.
    recorder().config.framesOutsideBlank = 2;
    SCreated created = createD3D8([](SKetraCreationParameters& p) { p.vsync = true; });
    ASSERT_NE(created.driver.get(), nullptr);
    IVideoDriver* driver = created.driver.get();
    recorder().clearCalls();
    ASSERT_TRUE(driver->beginScene());
    EXPECT_TRUE(driver->endScene());
    EXPECT_EQ(recorder().count("getRasterStatus"), 3u) << "waits for the vertical blank before presenting";

    struct Case
    {
        const char* call;
        d3dl::HResult code;
        const char* line;
    };
    // The lost device is the last row because the state it leaves behind is what the beginScene
    // after the loop starts from.
    const Case cases[] = {{"present", d3dl::ERR_INVALIDCALL, "WRN: DIRECT3D8 present failed."},
                          {"endScene", d3dl::E_FAILED, "WRN: DIRECT3D8 end scene failed."},
                          {"present", d3dl::ERR_DEVICELOST, "WRN: DIRECT3D8 device lost."}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(driver->beginScene());
        recorder().failCall(c.call, c.code);
        // Google Test allows one stdout capture at a time, so each one is closed by
        // GetCapturedStdout before another begins.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(driver->endScene());
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(has(log, c.line)) << log;
    }
    // The device now reports that it can be reset. The driver tries, the reset runs out of video
    // memory, and beginScene must return false rather than start a frame.
    recorder().failCall("testCooperativeLevel", d3dl::ERR_DEVICENOTRESET);
    recorder().failCall("reset", d3dl::ERR_OUTOFVIDEOMEMORY);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(driver->beginScene());
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has(log, "INF: Resetting D3D8 device.")) << log;
    EXPECT_TRUE(has(log, "WRN: Resetting failed.")) << log;
    // A resize keeps the present parameters of creation.
    recorder().clearCalls();
    driver->OnResize(core::dimension2du(100, 50));
    EXPECT_TRUE(recorder().contains("reset(0, 0)"));
}

TEST(D3D8Driver, SamplingStatesLiveOnTheStagesAndFormatsAreSentEveryDraw)
{
    recorder().reset();
    SCreated created = createD3D8();
    ASSERT_NE(created.driver.get(), nullptr);
    IVideoDriver* driver = created.driver.get();
    CRenderMaterial material;
    material.materialType = EMT_TRANSPARENT_VERTEX_ALPHA;
    material.layerCount = 1;
    material.layers[0].textureWrap = ETC_CLAMP;
    driver->setMaterial(material);
    // Setting the material alone is not enough here: the stage states are looked at after the
    // switch to 2D mode has applied it.
    driver->setRenderStates2DMode();
    d3dl::CRecordingDevice* device = recorder().device();
    // Direct3D 8 has no sampler states. Address modes and filters belong to the texture stages, so
    // a single setSamplerState call would be wrong.
    EXPECT_EQ(device->stageState(0, d3dl::TSS_ADDRESSU), d3dl::TADDRESS_CLAMP);
    EXPECT_EQ(recorder().count("setSamplerState"), 0u);
    EXPECT_FALSE(recorder().contains("setTextureStageState(1, ALPHAOP, 1)")) << "stage 1 alpha left alone";
    // Clears the calls made so far, so that the count of 2 belongs to the two lines. They are
    // identical, which shows that an unchanged vertex format is sent again instead of being
    // skipped.
    recorder().clearCalls();
    driver->draw2DLine(core::position2di(0, 0), core::position2di(5, 5));
    driver->draw2DLine(core::position2di(0, 0), core::position2di(5, 5));
    EXPECT_EQ(recorder().count("setVertexShader(0x142)"), 2u);

    testing::internal::CaptureStdout();
    // The cast relies on the Direct3D 8 driver being derived from CD3D9Driver. The call must be
    // refused with a message of its own.
    EXPECT_FALSE(static_cast<CD3D9Driver*>(driver)->setPixelShaderConstant("c", nullptr, 0));
    EXPECT_TRUE(has(testing::internal::GetCapturedStdout(), "Cannot set constant, no HLSL supported in D3D8"));
}

TEST(D3D8Driver, ScissorIsMadeOfClipPlanes)
{
    recorder().reset();
    // With two planes allowed, just two edges of the rectangle can be cut.
    recorder().config.caps.maxUserClipPlanes = 2;
    SCreated created = createD3D8();
    ASSERT_NE(created.driver.get(), nullptr);
    created.driver->setScissorRect(core::recti(10, 20, 30, 40));
    created.driver->enableScissor(true);
    // A plane (a, b, c, d) keeps points where ax + by + cz + d is not negative. The first keeps y
    // from 20 down the screen and the second keeps x up to 30, so the left edge at 10 and the
    // bottom edge at 40 get no plane here.
    EXPECT_EQ(recorder().callsStartingWith("setClipPlane"),
              (std::vector<std::string>{"setClipPlane(0, 0, 1, 0, -20)", "setClipPlane(1, -1, 0, 0, 30)"}));
    // One bit per plane: planes 0 and 1 together give 3.
    EXPECT_EQ(recorder().device()->renderState(d3dl::RS_CLIPPLANEENABLE), 3u);
    created.driver->enableScissor(false);
    EXPECT_EQ(recorder().device()->renderState(d3dl::RS_CLIPPLANEENABLE), 0u);
}

TEST(D3D8Driver, FailedRenderTargetKeepsTheOldTarget)
{
    recorder().reset();
    SCreated created = createD3D8();
    ASSERT_NE(created.driver.get(), nullptr);
    IVideoDriver* driver = created.driver.get();
    auto target = core::adopt<ITexture>(driver->addRenderTargetTexture(core::dimension2di(64, 32), ECF_A8R8G8B8));
    ASSERT_NE(target.get(), nullptr);
    EXPECT_EQ(target->getDriverType(), EDT_DIRECT3D8);
    recorder().clearCalls();
    recorder().failCall("setRenderTarget", d3dl::E_FAILED);
    testing::internal::CaptureStdout();
    // Asks for clearing too, so the check for no clear call below proves that a failed switch does
    // not wipe the target still in use.
    EXPECT_FALSE(driver->setRenderTarget(target.get(), true, true));
    EXPECT_TRUE(has(testing::internal::GetCapturedStdout(), "ERR: Error: Could not set render target."));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(320, 240));
    EXPECT_EQ(recorder().count("clear"), 0u);
    // The arranged failure is used up by the first attempt, so the same texture can now be set and
    // the reported size follows it.
    EXPECT_TRUE(driver->setRenderTarget(target.get(), false, false));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(64, 32));
    EXPECT_TRUE(recorder().contains("getDepthStencilSurface()"));
    // Goes back to the default target before the texture is let go, so that it is not released
    // while still set.
    EXPECT_TRUE(driver->setRenderTarget(nullptr, false, false));
    target.reset();

    // Textures made from images fill every mip level, 16-bit ones too.
    auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_R5G6B5, core::dimension2di(4, 1)));
    testing::internal::CaptureStdout();
    auto texture = core::adopt<ITexture>(driver->addTexture(image.get()));
    const std::string log = testing::internal::GetCapturedStdout();
    image.reset();
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_TRUE(texture->hasMipMaps());
    EXPECT_FALSE(has(log, "Unsupported mipmap format")) << log;
}

// A1R5G5B5 mip levels average each 5-bit field of the four pixels above
// (rounded down) and keep the alpha bit only when all four have it.
TEST(D3D8Driver, OneBitAlphaMipLevelsNeedAllFourPixelsOpaque)
{
    struct Case
    {
        u16 pixels[4];
        u16 below;
    };
    // Three white pixels and a clear one give 93 / 4 = 23 per field without alpha, 0x5EF7. Three
    // whites and 0xFBDE, whose fields are 30, give 123 / 4 = 30 with alpha. Opaque black, blue,
    // green and red give 31 / 4 = 7 in each field, 0x9CE7.
    const Case cases[] = {
        {{0xFFFF, 0xFFFF, 0xFFFF, 0x0000}, 0x5EF7},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF},
        {{0xFFFF, 0xFFFF, 0xFFFF, 0xFBDE}, 0xFBDE},
        {{0x8000, 0x801F, 0x83E0, 0xFC00}, 0x9CE7},
    };
    recorder().reset();
    SCreated created = createD3D8();
    ASSERT_NE(created.driver.get(), nullptr) << created.log;
    for (const Case& c : cases)
    {
        auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A1R5G5B5, core::dimension2di(2, 2)));
        // The four values fill the 2 by 2 image row by row. A straight copy works as long as the
        // rows have no padding between them.
        std::copy(std::begin(c.pixels), std::end(c.pixels), static_cast<u16*>(image->getData()));
        auto texture = core::adopt<ITexture>(created.driver->addTexture(image.get()));
        ASSERT_NE(texture.get(), nullptr);
        ASSERT_EQ(texture->getColorFormat(), ECF_A1R5G5B5);
        ASSERT_TRUE(texture->hasMipMaps());
        // Goes down to the recording texture behind the driver's one, where the pixels of each
        // level can be read directly. The casts are unchecked and hold because the driver was
        // created on the recorder.
        auto* levels = static_cast<d3dl::CRecordingTexture*>(static_cast<CD3D9Texture*>(texture.get())->getDX9Texture());
        // A 2 by 2 texture has two levels, and the second is the single pixel compared next.
        ASSERT_EQ(levels->getLevelCount(), 2u);
        EXPECT_EQ(*reinterpret_cast<const u16*>(levels->level(1)->pixels()), c.below) << std::hex << c.pixels[3];
    }
}

// A render target takes the back buffer's format whatever format it is
// asked for; without a back buffer none is made.
TEST(D3D8Driver, RenderTargetsTakeTheBackBuffersFormat)
{
    struct Case
    {
        d3dl::EFormat backBuffer;
        EColorFormat asked;
        const char* created;
        EColorFormat colorFormat;
        u32 pitch;
    };
    // The format asked for differs from the result in every row, so using it by mistake would
    // show. An X8R8G8B8 back buffer gives a texture with alpha. A row of 64 pixels takes 256 bytes
    // at 32 bits and 128 at 16.
    const Case cases[] = {
        {d3dl::FMT_X8R8G8B8, ECF_R5G6B5, "createTexture(64, 32, 1, 1, A8R8G8B8, 0)", ECF_A8R8G8B8, 256},
        {d3dl::FMT_A8R8G8B8, ECF_A1R5G5B5, "createTexture(64, 32, 1, 1, A8R8G8B8, 0)", ECF_A8R8G8B8, 256},
        {d3dl::FMT_R5G6B5, ECF_A8R8G8B8, "createTexture(64, 32, 1, 1, R5G6B5, 0)", ECF_R5G6B5, 128},
    };
    for (const Case& c : cases)
    {
        recorder().reset();
        recorder().config.backBufferFormat = c.backBuffer;
        SCreated created = createD3D8();
        ASSERT_NE(created.driver.get(), nullptr) << created.log;
        // Leaves just the calls made for the render target, so that the list compared below holds
        // exactly one createTexture.
        recorder().clearCalls();
        auto target = core::adopt<ITexture>(created.driver->addRenderTargetTexture(core::dimension2di(64, 32), c.asked));
        ASSERT_NE(target.get(), nullptr);
        EXPECT_TRUE(recorder().contains("getBackBuffer(0, 0)"));
        EXPECT_EQ(recorder().callsStartingWith("createTexture"), std::vector<std::string>{c.created});
        EXPECT_EQ(target->getColorFormat(), c.colorFormat);
        EXPECT_EQ(target->getPitch(), c.pitch);
    }

    recorder().reset();
    SCreated created = createD3D8();
    ASSERT_NE(created.driver.get(), nullptr) << created.log;
    recorder().clearCalls();
    // Without the back buffer its format is unknown, so the driver has to give up before it
    // creates a texture, warn and return null.
    recorder().failCall("getBackBuffer", d3dl::E_FAILED);
    testing::internal::CaptureStdout();
    ITexture* target = created.driver->addRenderTargetTexture(core::dimension2di(64, 32), ECF_A8R8G8B8);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(target, nullptr);
    EXPECT_TRUE(has(log, "WRN: Could not create RenderTarget texture: could not get BackBuffer.")) << log;
    EXPECT_TRUE(recorder().callsStartingWith("createTexture").empty());
    created.driver = nullptr;
    EXPECT_EQ(recorder().liveObjects(), 0);
}
