/*
 * Gives each test a real OpenGL driver on a 320x240 window, with helpers to make a small texture,
 * read screen pixels and build sprite quads. SetUp starts the video platform, then the window,
 * then the driver, and TearDown undoes this in reverse. A derived fixture chooses stencil and
 * antialiasing through fields that SetUp reads, so it must set them before SetUp runs.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/video/CreationParameters.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"
#include "tests/video/opengl/SystemGLModules.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/GLDriver.h"

namespace ketra::video::test
{
using namespace ketra;
using namespace ketra::video;

inline void keepSystemGLModulesLoaded()
{
    // A local static runs the lambda once in the process, on the first call, however many tests
    // follow.
    static const bool done = [] {
        // Software rendering in the drawing thread: the leak checker stops
        // every thread at exit and trips over the renderer's worker threads.
        setenv("LP_NUM_THREADS", "0", 0);
        // Compiled shaders are kept only in a cache folder the test command
        // names (in its build folder), never in the user's folders.
        if (!std::getenv("MESA_SHADER_CACHE_DIR"))
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        // Comes after the environment settings, so that code run by the loading already sees them.
        ketra::test::loadSystemGLModules();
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
        // Skipping returns from SetUp with videoStarted still false. GoogleTest runs TearDown even
        // then, and the flag keeps it from shutting down a platform that never started.
        if (!std::getenv("DISPLAY") || !platform::initVideo())
            GTEST_SKIP() << "no display";
        videoStarted = true;
        platform::SWindowDescription description;
        description.title = "GL driver test";
        description.width = 320;
        description.height = 240;
        description.opengl = true;
        platform::SGLContextRequest request;
        request.stencilBits = withStencil ? 1 : 0;
        // The request names no window, so it is made before the window it is meant for is created.
        platform::setGLWindowAttributes(request);
        window = platform::CWindow::create(description);
        ASSERT_NE(window, nullptr) << platform::getLastError();

        SKetraCreationParameters parameters;
        parameters.driverType = EDT_OPENGL;
        parameters.windowSize = core::dimension2du(320, 240);
        parameters.bits = 32;
        parameters.stencilBuffer = withStencil;
        parameters.antiAlias = antiAlias;
        parameters.windowHandle = window;
        // Standard output is captured only while the driver starts, and the capture ends before
        // the assertion, which prints startLog on failure.
        testing::internal::CaptureStdout();
        driver = core::adopt(createOpenGLDriver(parameters, nullptr));
        startLog = testing::internal::GetCapturedStdout();
        ASSERT_NE(driver.get(), nullptr) << startLog;
        gl = static_cast<CGLDriver*>(driver.get());
    }

    void TearDown() override
    {
        // Textures go before the driver and the driver before the window it draws on. After a
        // SetUp that stopped early the pointers are null, which both reset and delete accept.
        images.clear();
        driver.reset();
        delete window;
        if (videoStarted)
            platform::shutdownVideo();
    }

    // A texture of 4x4 pixels: left half opaque red, right half
    // half-transparent blue.
    scene::SImageTexture* makeTexture()
    {
        auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(4, 4)));
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                image->setPixel(x, y, x < 2 ? SColor(255, 255, 0, 0) : SColor(128, 0, 0, 255));
        auto texture = core::adopt<ITexture>(driver->createDeviceTexture(image.get()));
        image.reset();
        // The fixture's list keeps the reference, so the caller gets a borrowed pointer that must
        // not be used after TearDown.
        images.push_back(core::adopt(new scene::SImageTexture(content::SContentRef(), u"test.png", texture.get())));
        texture.reset();
        return images.back().get();
    }

    // The screen pixel at (x, y), counted from the upper-left corner.
    SColor probe(CImageBuffer* shot, u32 x, u32 y)
    {
        return shot->getPixel(x, y);
    }

    // Compares red, green and blue but not alpha. With the default tolerance, 128 against 131
    // passes and 128 against 132 fails; subtracting the smaller value keeps the unsigned
    // difference from wrapping.
    static void expectNear(SColor actual, SColor expected, u32 tolerance = 3)
    {
        auto close = [&](u32 a, u32 b) { return (a > b ? a - b : b - a) <= tolerance; };
        EXPECT_TRUE(close(actual.getRed(), expected.getRed()) && close(actual.getGreen(), expected.getGreen()) &&
                    close(actual.getBlue(), expected.getBlue()))
            << std::hex << "actual 0x" << actual.color << " expected 0x" << expected.color;
    }

    // Set by fixtures that need a stencil buffer, before SetUp.
    bool withStencil = false;
    // Handed to the driver in SetUp, so a later change has no effect on it.
    u8 antiAlias = 0;
    bool videoStarted = false;
    platform::CWindow* window = nullptr;
    core::ref_ptr<IVideoDriver> driver;
    // The same object as driver, seen as its concrete type; it owns nothing.
    CGLDriver* gl = nullptr;
    // What the driver printed while starting, for tests that check it.
    std::string startLog;
    std::vector<core::ref_ptr<scene::SImageTexture>> images;
};

// Lighting, smooth shading, filtering and depth writes are off, which leaves the texture and the
// vertex colours to decide the pixels.
inline CRenderMaterial spriteMaterial(scene::SImageTexture* texture)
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

// The corners run round the rectangle from (x1, y1) by way of (x2, y1), and the texture
// coordinates span the whole texture. The default white leaves the texture's colours unchanged
// when they are modulated.
inline SQuad2D quadAt(const CRenderMaterial* material, f32 x1, f32 y1, f32 x2, f32 y2, SColor color = SColor(0xFFFFFFFF))
{
    SQuad2D quad;
    quad.material = material;
    quad.vertices[0] = SVertex(x1, y1, 0.0f, color, 0.0f, 0.0f);
    quad.vertices[1] = SVertex(x2, y1, 0.0f, color, 1.0f, 0.0f);
    quad.vertices[2] = SVertex(x2, y2, 0.0f, color, 1.0f, 1.0f);
    quad.vertices[3] = SVertex(x1, y2, 0.0f, color, 0.0f, 1.0f);
    return quad;
}
} // namespace ketra::video::test
