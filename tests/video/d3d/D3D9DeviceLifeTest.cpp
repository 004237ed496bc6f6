/*
 * Drives the Direct3D 9 driver against a recorder that keeps the device calls as text and can be
 * told to fail chosen ones. The creation tests reset the recorder, change its configuration,
 * create a driver and then check the log, the present parameters and the recorded calls. The later
 * tests start from a ready driver and take it through frames, loss and reset, viewports, lights
 * and render targets. The recorder is shared state, so a failure has to be arranged before the
 * driver call it should hit, and recorded calls are cleared where only later ones count.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/Texture.h"
#include "tests/video/d3d/D3DTestDriver.h"

using namespace ketra;
using namespace ketra::video;
using namespace ketra::video::test;
namespace d3dl = ketra::video::d3d;

namespace
{
// Matches a substring, so an expected message may have other output before and after it.
bool hasPart(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
} // namespace

// Breaks one step of creation per case. The driver must come back null, the named messages must be
// logged, and whatever was made before the failing step must be released again.
TEST(D3D9Creation, EveryFailureIsLoggedAndAnswersNull)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        // Every entry must appear in the log; their order is not checked.
        std::vector<std::string> lines;
    };
    // The last case fails createDevice three times because the driver makes three attempts; with
    // two failures the third attempt would still give a driver.
    const Case cases[] = {
        {"no module", [] { recorder().config.missingModules = {"d3d9.dll"}; }, {"ERR: Error, could not load d3d9.dll."}},
        {"no entry point", [] { recorder().config.missingProcs = {"Direct3DCreate9"}; },
         {"ERR: Error, could not get proc adress of Direct3DCreate9."}},
        {"no run time", [] { recorder().config.runtimeCreationFails = true; }, {"ERR: Error initializing D3D."}},
        {"no display mode", [] { recorder().failCall("getAdapterDisplayMode", d3dl::E_FAILED); },
         {"ERR: Could not get Adapter Display mode."}},
        {"no depth format", [] { recorder().config.depthFormats.clear(); },
         {"WRN: Device does not support required depth buffer."}},
        {"no device", [] { recorder().failCall("createDevice", d3dl::ERR_NOTAVAILABLE, 3); },
         {"ERR: Was not able to create Direct3D9 device.", "ERR: Was not able to create DIRECT3D9 device."}},
    };
    for (const Case& c : cases)
    {
        // Resetting comes first because arrange writes into the same recorder, and the fault of
        // one case must not reach the next.
        recorder().reset();
        c.arrange();
        SCreated created = createRecorded(d3dParameters());
        EXPECT_EQ(created.driver.get(), nullptr) << c.name;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(hasPart(created.log, line)) << c.name << "\n" << created.log;
        // No driver exists at this point, so an object still counted here was left behind by the
        // failed creation.
        EXPECT_EQ(recorder().liveObjects(), 0) << c.name;
    }
}

// Queues two failures so that only the third attempt succeeds. In Direct3D's creation flags 0x40
// is hardware, 0x80 mixed and 0x20 software vertex processing; the 0x02 added to each keeps the
// FPU precision and belongs to highPrecisionFPU.
TEST(D3D9Creation, DeviceCreationFallsBackThroughVertexProcessingKinds)
{
    recorder().reset();
    recorder().failCall("createDevice", d3dl::ERR_NOTAVAILABLE, 2);
    SKetraCreationParameters parameters = d3dParameters();
    parameters.highPrecisionFPU = true;
    SCreated created = createRecorded(parameters);
    ASSERT_NE(created.driver.get(), nullptr) << created.log;
    EXPECT_EQ(recorder().callsStartingWith("createDevice"),
              (std::vector<std::string>{"createDevice(0, 1, 0x42)", "createDevice(0, 1, 0x82)",
                                        "createDevice(0, 1, 0x22)"}));
    // Attempts that a later one makes good must stay out of the log; the message belongs to the
    // case where all three fail.
    EXPECT_FALSE(hasPart(created.log, "Was not able"));
}

// A window takes its format from the display, so asking for 16 bits still gives X8R8G8B8, and its
// width of 0 lets Direct3D use the window's own size. Full screen has to name both: 16 bits become
// R5G6B5, 32 bits X8R8G8B8, and the width is 320.
TEST(D3D9Creation, PresentParametersForWindowAndFullScreen)
{
    struct Case
    {
        bool fullscreen;
        u32 bits;
        d3dl::EFormat format;
        u32 width;
    };
    const Case cases[] = {{false, 16, d3dl::FMT_X8R8G8B8, 0},
                          {true, 16, d3dl::FMT_R5G6B5, 320},
                          {true, 32, d3dl::FMT_X8R8G8B8, 320}};
    for (const Case& c : cases)
    {
        recorder().reset();
        SKetraCreationParameters parameters = d3dParameters();
        parameters.fullscreen = c.fullscreen;
        parameters.bits = c.bits;
        parameters.vsync = true;
        SCreated created = createRecorded(parameters);
        ASSERT_NE(created.driver.get(), nullptr);
        const d3dl::SPresentParameters& present = recorder().device()->presentParameters();
        EXPECT_EQ(present.backBufferFormat, c.format);
        EXPECT_EQ(present.backBufferWidth, c.width);
        EXPECT_EQ(present.windowed, !c.fullscreen);
        EXPECT_EQ(present.presentationInterval, d3dl::PRESENT_INTERVAL_ONE);
        EXPECT_EQ(present.backBufferCount, 1u);
        EXPECT_TRUE(present.enableAutoDepthStencil);
        // The depth format does not follow the colour depth: D32 is expected beside the 16-bit
        // back buffer too.
        EXPECT_EQ(present.autoDepthStencilFormat, d3dl::FMT_D32);
    }
}

// A vendor id without a known name is printed in decimal, so 0x1234 shows up as 4660.
TEST(D3D9Creation, NamesItselfTheAdapterAndItsVendor)
{
    struct Case
    {
        u32 vendor;
        const char* name;
    };
    const Case cases[] = {{0x10DE, "NVIDIA Corporation"}, {0x8086, "Intel Corporation"}, {0x1234, "Unknown VendorId: 4660"}};
    for (const Case& c : cases)
    {
        recorder().reset();
        recorder().config.identifier.vendorId = c.vendor;
        SCreated created = createRecorded(d3dParameters());
        ASSERT_NE(created.driver.get(), nullptr);
        EXPECT_EQ(created.driver->getVendorInfo(), core::stringc(c.name));
        EXPECT_TRUE(hasPart(created.log, "INF: Using renderer: Direct3D 9.0")) << created.log;
        EXPECT_TRUE(hasPart(created.log, "INF: Recording adapter recording.drv 6.14.10.1")) << created.log;
        EXPECT_EQ(created.driver->getDriverType(), EDT_DIRECT3D9);
        EXPECT_EQ(created.driver->getColorFormat(), ECF_A8R8G8B8);
    }
}

// A request is capped at 16 and then lowered by one until the device accepts. Asking for 20 with 4
// offered checks 16, 15 and so on down to 4, which makes 13 checks. Asking for 2 with none offered
// checks 2 and 1, then warns. Asking for 0 checks nothing and gives no warning.
TEST(D3D9Creation, AntiAliasingTriesDownFromSixteen)
{
    struct Case
    {
        u8 asked;
        u32 offered;
        u32 chosen;
        u32 checks;
        bool warned;
    };
    const Case cases[] = {{20, 4, 4, 13, false}, {2, 0, 0, 2, true}, {0, 16, 0, 0, false}};
    for (const Case& c : cases)
    {
        recorder().reset();
        recorder().config.maxMultiSample = c.offered;
        SKetraCreationParameters parameters = d3dParameters();
        parameters.antiAlias = c.asked;
        SCreated created = createRecorded(parameters);
        ASSERT_NE(created.driver.get(), nullptr);
        EXPECT_EQ(recorder().count("checkDeviceMultiSampleType"), c.checks) << int(c.asked);
        EXPECT_EQ(recorder().device()->presentParameters().multiSampleType, c.chosen);
        // The quality is compared only when a sample type was chosen.
        if (c.chosen)
        {
            EXPECT_EQ(recorder().device()->presentParameters().multiSampleQuality, 1u);
        }
        EXPECT_EQ(hasPart(created.log, "WRN: Anti aliasing disabled because hardware/driver lacks necessary caps."),
                  c.warned);
    }
}

// Shows which format survives when stencil is asked for and whether the feature is then reported.
// A missing or non-matching stencil format falls back to a plain depth format, as from D24S8 to
// D16 in the fourth case. Missing stencil operations are different: D24S8 stays in use and only
// the feature is switched off.
TEST(D3D9Creation, StencilFormatsAndTheirFallbacks)
{
    struct Case
    {
        const char* name;
        std::vector<d3dl::EFormat> accepted;
        // The recorder's answer to the check that the depth-stencil format fits the display
        // format.
        bool match;
        u32 stencilCaps;
        d3dl::EFormat format;
        bool stencil;
        const char* warning;
    };
    // The operations the driver needs from the device; with KEEP alone, as in the last case, it
    // gives up the stencil buffer.
    const u32 allCaps = d3dl::STENCILCAPS_KEEP | d3dl::STENCILCAPS_INCRSAT | d3dl::STENCILCAPS_DECRSAT;
    const Case cases[] = {
        {"D24S8", {d3dl::FMT_D24S8, d3dl::FMT_D32}, true, allCaps, d3dl::FMT_D24S8, true, nullptr},
        {"only D15S1, no match test", {d3dl::FMT_D15S1, d3dl::FMT_D16}, false, allCaps, d3dl::FMT_D15S1, true, nullptr},
        {"no stencil format", {d3dl::FMT_D24X8}, true, allCaps, d3dl::FMT_D24X8, false,
         "WRN: Device does not support stencilbuffer, disabling stencil buffer."},
        {"D24S8 not matching", {d3dl::FMT_D24S8, d3dl::FMT_D16}, false, allCaps, d3dl::FMT_D16, false,
         "WRN: Depth-stencil format is not compatible with display format, disabling stencil buffer."},
        {"stencil caps missing", {d3dl::FMT_D24S8}, true, d3dl::STENCILCAPS_KEEP, d3dl::FMT_D24S8, false,
         "WRN: Device not able to use stencil buffer, disabling stencil buffer."},
    };
    for (const Case& c : cases)
    {
        recorder().reset();
        recorder().config.depthFormats = c.accepted;
        recorder().config.depthStencilMatch = c.match;
        recorder().config.caps.stencilCaps = c.stencilCaps;
        SKetraCreationParameters parameters = d3dParameters();
        parameters.stencilBuffer = true;
        SCreated created = createRecorded(parameters);
        ASSERT_NE(created.driver.get(), nullptr) << c.name << created.log;
        EXPECT_EQ(recorder().device()->presentParameters().autoDepthStencilFormat, c.format) << c.name;
        EXPECT_EQ(created.driver->queryFeature(EVDF_STENCIL_BUFFER), c.stencil) << c.name;
        if (c.warning)
        {
            EXPECT_TRUE(hasPart(created.log, c.warning)) << c.name << created.log;
        }
        // D15S1 is taken without asking for a match, which is why its case passes although the
        // recorder would answer no.
        if (c.format == d3dl::FMT_D15S1)
        {
            EXPECT_EQ(recorder().count("checkDepthStencilMatch"), 0u);
        }
    }
}

// A new driver counts as reset until its first frame has ended. The clear goes to the device
// before beginScene, and its flags are a sum: 1 for the colour target and 2 for the depth buffer
// give 3.
TEST_F(D3D9RecordedTest, FrameClearsBeginsEndsAndPresents)
{
    EXPECT_TRUE(d3d->wasDeviceReset());
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0xFF102030)));
    EXPECT_TRUE(driver->endScene());
    EXPECT_FALSE(d3d->wasDeviceReset());
    EXPECT_EQ(recorder().calls(), (std::vector<std::string>{"clear(3, 0xff102030, 1, 0)", "beginScene()", "endScene()",
                                                            "present(null)"}));
    recorder().clearCalls();
    // With neither buffer the device is still asked to clear nothing.
    const core::recti source(0, 0, 10, 20);
    // The source rectangle is handed over here but shows up in the present call made by endScene;
    // without one, present gets null.
    ASSERT_TRUE(driver->beginScene(false, false, SColor(0), nullptr, &source));
    EXPECT_TRUE(driver->endScene());
    EXPECT_TRUE(recorder().contains("clear(0, 0x00000000, 1, 0)"));
    EXPECT_TRUE(recorder().contains("present(0, 0, 10, 20)"));
}

TEST_F(D3D9RecordedTest, PresentFailuresAreReportedByCode)
{
    struct Case
    {
        d3dl::HResult code;
        const char* line;
    };
    // The lost device stands last because it alone leaves the driver in the lost state checked
    // after the loop. After the other codes the next beginScene must still succeed.
    const Case cases[] = {{d3dl::ERR_INVALIDCALL, "WRN: Present failed: Invalid Call"},
                          {d3dl::ERR_DEVICEREMOVED, "WRN: Present failed: Device removed."},
                          {d3dl::E_FAILED, "WRN: DIRECT3D9 present failed."},
                          {d3dl::ERR_DEVICELOST, "WRN: Present failed: DIRECT3D9 device lost."}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(driver->beginScene());
        recorder().failCall("present", c.code);
        // Starts as true so that a false below can only have come from endScene.
        bool ended = true;
        const std::string log = captured([&] { ended = driver->endScene(); });
        EXPECT_FALSE(ended);
        EXPECT_TRUE(hasPart(log, c.line)) << log;
    }
    EXPECT_TRUE(d3d->isDeviceLost());
}

// Follows one loss through its stages: present reports it, beginScene skips a frame while the
// device stays lost, a failed reset changes nothing, and a successful one restores the states and
// carries on with the same frame.
TEST_F(D3D9RecordedTest, LostDeviceSkipsFramesUntilItCanBeReset)
{
    // Fog and ambient light are set before the loss, so finding them in the device afterwards
    // shows that the driver set them again.
    driver->setFog(SColor(0xFF112233), true, 5.0f, 50.0f);
    driver->setAmbientLight(SColorf(0.5f, 0.25f, 1.0f, 1.0f));
    ASSERT_TRUE(driver->beginScene());
    recorder().failCall("present", d3dl::ERR_DEVICELOST);
    EXPECT_FALSE(driver->endScene());

    // Still lost: one wait, asked twice, frame skipped.
    recorder().clearCalls();
    recorder().failCall("testCooperativeLevel", d3dl::ERR_DEVICELOST, 2);
    EXPECT_FALSE(driver->beginScene());
    // Comparing the whole list shows that neither a clear nor a beginScene reached the lost
    // device.
    EXPECT_EQ(recorder().calls(), (std::vector<std::string>{"testCooperativeLevel()", "testCooperativeLevel()"}));

    // A reset that fails keeps the device lost.
    recorder().failCall("testCooperativeLevel", d3dl::ERR_DEVICENOTRESET);
    // A code without a message of its own is logged as its number.
    recorder().failCall("reset", -12345);
    bool begun = true;
    std::string log = captured([&] { begun = driver->beginScene(); });
    EXPECT_FALSE(begun);
    EXPECT_TRUE(hasPart(log, "INF: Resetting D3D9 device.")) << log;
    EXPECT_TRUE(hasPart(log, "WRN: Resetting failed due to unknown reason: -12345")) << log;
    EXPECT_TRUE(d3d->isDeviceLost());

    // Now it can be reset: the states come back and the frame goes on.
    recorder().clearCalls();
    recorder().failCall("testCooperativeLevel", d3dl::ERR_DEVICENOTRESET);
    EXPECT_TRUE(driver->beginScene());
    EXPECT_FALSE(d3d->isDeviceLost());
    EXPECT_TRUE(d3d->wasDeviceReset());
    // The vertex format is 0x002 for position, 0x040 for diffuse colour and 0x100 for one texture
    // coordinate set, together 0x142.
    EXPECT_EQ(device->fvf(), 0x142u);
    EXPECT_EQ(device->renderState(d3dl::RS_FOGCOLOR), 0xFF112233u);
    // Render states are 32-bit words, so the fog distance is stored as the bit pattern of the
    // float and has to be turned back before comparing.
    EXPECT_EQ(d3dl::bitsFloat(device->renderState(d3dl::RS_FOGSTART)), 5.0f);
    EXPECT_EQ(device->renderState(d3dl::RS_AMBIENT), SColorf(0.5f, 0.25f, 1.0f, 1.0f).toSColor().color);
    EXPECT_TRUE(recorder().contains("beginScene()"));
    EXPECT_TRUE(driver->endScene());
    // The reset flag holds for the frame that follows a reset and is dropped when that frame ends.
    EXPECT_FALSE(d3d->wasDeviceReset());
}

// Calls resetDevice directly, without a lost frame before it. A failed reset is enough to leave
// the device marked as lost.
TEST_F(D3D9RecordedTest, ResetFailuresAreNamed)
{
    struct Case
    {
        d3dl::HResult code;
        const char* line;
    };
    const Case cases[] = {{d3dl::ERR_OUTOFVIDEOMEMORY, "Resetting failed due to out of memory."},
                          {d3dl::ERR_DRIVERINTERNALERROR, "Resetting failed due to internal error."},
                          {d3dl::ERR_DEVICENOTRESET, "Resetting failed due to not reset."},
                          {d3dl::ERR_INVALIDCALL, "Resetting failed due to invalid call."},
                          {d3dl::ERR_DEVICEREMOVED, "Resetting failed due to device removed."},
                          {d3dl::ERR_DEVICELOST, "Resetting failed due to device lost."}};
    for (const Case& c : cases)
    {
        recorder().failCall("reset", c.code);
        bool reset = true;
        const std::string log = captured([&] { reset = d3d->resetDevice(); });
        EXPECT_FALSE(reset);
        EXPECT_TRUE(hasPart(log, std::string("WRN: ") + c.line)) << log;
    }
    EXPECT_TRUE(d3d->isDeviceLost());
}

// The screen size and the viewport both have to follow the new back buffer, or later clipping
// would use the old size.
TEST_F(D3D9RecordedTest, ResizeResetsWithTheNewBackBufferSize)
{
    driver->OnResize(core::dimension2du(200, 100));
    EXPECT_TRUE(recorder().contains("reset(200, 100)"));
    EXPECT_EQ(driver->getScreenSize(), core::dimension2du(200, 100));
    EXPECT_EQ(driver->getViewPort(), core::recti(0, 0, 200, 100));
}

TEST_F(D3D9RecordedTest, FeaturesFollowTheCapabilitiesAndSwitches)
{
    EXPECT_TRUE(driver->queryFeature(EVDF_RENDER_TO_TARGET));
    EXPECT_TRUE(driver->queryFeature(EVDF_PIXEL_SHADER_3_0));
    EXPECT_FALSE(driver->queryFeature(EVDF_MIP_MAP_AUTO_UPDATE));
    EXPECT_FALSE(driver->queryFeature(EVDF_STENCIL_BUFFER));
    EXPECT_FALSE(driver->queryFeature(99));
    // The switch can hide a feature the device has: the same query answered true a few lines
    // above.
    driver->setFeatureEnabled(EVDF_PIXEL_SHADER_3_0, false);
    EXPECT_FALSE(driver->queryFeature(EVDF_PIXEL_SHADER_3_0));
    EXPECT_EQ(driver->getMaximalPrimitiveCount(), 0xFFFFFu);
    EXPECT_EQ(driver->getMaxLightCount(), 8u);
}

// The area is clipped to the 320x240 screen and stored as edges, while the device gets position
// and size: a bottom of 500 becomes 240, and 240 - 10 gives the height 230. An area wholly to the
// left ends up with both edges at 0; it is stored all the same, and a warning is logged.
TEST_F(D3D9RecordedTest, ViewPortIsClippedToTheScreen)
{
    struct Case
    {
        core::recti asked;
        core::recti stored;
        const char* viewport;
    };
    const Case cases[] = {{core::recti(-5, 10, 100, 500), core::recti(0, 10, 100, 240), "setViewport(0, 10, 100, 230)"},
                          {core::recti(-50, 10, -20, 30), core::recti(0, 10, 0, 30), nullptr}};
    for (const Case& c : cases)
    {
        recorder().clearCalls();
        const std::string log = captured([&] { driver->setViewPort(c.asked); });
        EXPECT_EQ(driver->getViewPort(), c.stored);
        if (c.viewport)
            EXPECT_TRUE(recorder().contains(c.viewport));
        else
            EXPECT_TRUE(hasPart(log, "WRN: Failed setting the viewport.")) << log;
    }
}

// Lights are numbered from 0 in the order they are added. In the recorded setLight call 1 is the
// index, 2 is Direct3D's spot light type and 50 the radius. Deleting the lights has to disable
// each index that was used.
TEST_F(D3D9RecordedTest, LightsAndClipPlanes)
{
    video::SLight light;
    light.type = ELT_SPOT;
    light.radius = 50.0f;
    EXPECT_EQ(driver->addDynamicLight(light), 0);
    EXPECT_EQ(driver->addDynamicLight(light), 1);
    EXPECT_TRUE(recorder().contains("setLight(1, 2, 50)"));
    driver->deleteAllDynamicLights();
    EXPECT_TRUE(recorder().contains("lightEnable(0, 0)"));
    EXPECT_TRUE(recorder().contains("lightEnable(1, 0)"));

    const f32 plane[4] = {0.0f, 1.0f, 0.0f, 2.0f};
    EXPECT_TRUE(driver->setClipEquation(3, plane, true));
    EXPECT_TRUE(recorder().contains("setClipPlane(3, 0, 1, 0, 2)"));
    // The state holds one bit per plane, so plane 3 gives 1 << 3 = 8.
    EXPECT_EQ(device->renderState(d3dl::RS_CLIPPLANEENABLE), 8u);
    recorder().clearCalls();
    // Switching a plane off only clears its bit; the equation is not sent again.
    EXPECT_TRUE(driver->setClipEquation(3, plane, false));
    EXPECT_EQ(recorder().count("setClipPlane"), 0u);
    EXPECT_EQ(device->renderState(d3dl::RS_CLIPPLANEENABLE), 0u);
    EXPECT_FALSE(driver->setClipEquation(6, plane, true));
}

TEST_F(D3D9RecordedTest, RenderTargetsSwitchAndComeBack)
{
    // The returned texture carries a reference that the caller must release, so adopt takes it
    // over.
    auto target = core::adopt<ITexture>(driver->addRenderTargetTexture(core::dimension2di(64, 32), ECF_A8R8G8B8));
    ASSERT_NE(target.get(), nullptr);
    EXPECT_TRUE(target->isRenderTarget());
    EXPECT_TRUE(driver->setRenderTarget(target.get(), true, false, SColor(0xFF00FF00)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(64, 32));
    // Flag 1 alone means colour only, since no depth clear was asked for.
    EXPECT_TRUE(recorder().contains("clear(1, 0xff00ff00, 1, 0)"));
    // What was cleared is read back through a system-memory copy.
    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    target->unlock();
    // A null target brings back the back buffer, and the reported size returns to that of the
    // screen.
    EXPECT_TRUE(driver->setRenderTarget(nullptr, false, false));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2du(320, 240));
    EXPECT_TRUE(recorder().contains("setRenderTarget(0, backbuffer)"));

    // Targets share the screen's depth buffer in size at most: 512x512 does not fit into 320x240
    // and is refused.
    auto large = core::adopt<ITexture>(driver->addRenderTargetTexture(core::dimension2di(512, 512), ECF_A8R8G8B8));
    std::string log = captured([&] { EXPECT_FALSE(driver->setRenderTarget(large.get())); });
    EXPECT_TRUE(hasPart(log, "ERR: Error: Tried to set a render target texture which is bigger than the screen.")) << log;
    large.reset();
    target.reset();

    recorder().failCall("createTexture", d3dl::ERR_OUTOFVIDEOMEMORY);
    log = captured([&] { EXPECT_EQ(driver->addRenderTargetTexture(core::dimension2di(8, 8), ECF_A8R8G8B8), nullptr); });
    EXPECT_TRUE(hasPart(log, "INF: Could not create render target texture: Out of Video Memory")) << log;
}

TEST_F(D3D9RecordedTest, ScreenShotOfTheLastPicture)
{
    ASSERT_TRUE(driver->beginScene(true, true, SColor(0x00123456)));
    ASSERT_TRUE(driver->endScene());
    auto shot = core::adopt<CImageBuffer>(driver->createScreenShot());
    ASSERT_NE(shot.get(), nullptr);
    EXPECT_EQ(shot->getDimension(), core::dimension2di(320, 240));
    // An X8R8G8B8 screen with a transparent first pixel is made opaque.
    EXPECT_EQ(static_cast<const u32*>(shot->getData())[320 * 240 - 1], 0xFF123456u);
    shot.reset();
    // A failed read of the front buffer gives a null picture instead of an empty one.
    recorder().failCall("getFrontBufferData", d3dl::E_FAILED);
    EXPECT_EQ(driver->createScreenShot(), nullptr);
}
