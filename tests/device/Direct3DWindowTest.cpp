#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/RefPtr.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/VideoDriver.h"
#include "engine/video/d3d/D3DInterfaces.h"

#include "TestVideo.h"

// The device's own window for the Direct3D driver types: the layer's
// OpenGL back end draws on it, so the window is made with the frame buffer
// the layer's device will ask for.
using namespace ketra;

namespace
{
bool xDisplayAvailable()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (Display* display = XOpenDisplay(nullptr))
        {
            XCloseDisplay(display);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
} // namespace

TEST(Direct3DWindowTest, DeviceWindowCarriesTheLayersFrameBufferForDriverTypesOneAndTwo)
{
    if (!xDisplayAvailable())
        GTEST_SKIP() << "no X display";
    test::keepSystemGLModulesLoaded();
    ASSERT_TRUE(video::d3d::selectBackEnd("opengl"));

    struct Case
    {
        u32 type;
        bool stencil;
        const char* name;
    };
    const Case cases[] = {
        {video::EDT_DIRECT3D9, false, "Direct3D 9.0"},
        {video::EDT_DIRECT3D9, true, "Direct3D 9.0"},
        {video::EDT_DIRECT3D8, false, "Direct3D 8.1"},
        {video::EDT_DIRECT3D8, true, "Direct3D 8.1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.stencil ? " with a stencil buffer" : " without a stencil buffer"));
        SKetraCreationParameters parameters;
        parameters.driverType = c.type;
        parameters.windowSize = core::dimension2du(96, 64);
        parameters.bits = 32;
        parameters.stencilBuffer = c.stencil;
        testing::internal::CaptureStdout();
        auto device = core::adopt(new CKetraDeviceWin32(parameters));
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, device->getWindow()) << output;
        video::IVideoDriver* driver = device->getVideoDriver();
        ASSERT_NE(nullptr, driver) << output;
        EXPECT_EQ(c.type, static_cast<u32>(driver->getDriverType()));
        EXPECT_EQ(std::string::npos, output.find("Could not create DIRECT3D")) << output;
        // The stencil buffer asked for is there (the window's frame buffer
        // has one), and none is made up without it.
        EXPECT_EQ(c.stencil, driver->queryFeature(video::EVDF_STENCIL_BUFFER)) << output;

        // A frame: the clear colour and a rectangle, read back.
        ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 255)));
        video::CRenderMaterial plain;
        plain.lighting = 0;
        plain.zBuffer = 0;
        driver->setMaterial(plain);
        driver->draw2DRectangle(video::SColor(255, 0, 255, 0), core::recti(8, 8, 24, 24));
        auto shot = core::adopt<video::CImageBuffer>(driver->createScreenShot());
        EXPECT_TRUE(driver->endScene());
        ASSERT_NE(nullptr, shot.get());
        EXPECT_EQ(video::SColor(255, 0, 0, 255).color, shot->getPixel(60, 40).color);
        EXPECT_EQ(video::SColor(255, 0, 255, 0).color, shot->getPixel(16, 16).color);
    }
}
