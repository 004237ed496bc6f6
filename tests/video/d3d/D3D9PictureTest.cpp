/*
 * Draws scenes through the Direct3D drivers on their OpenGL back end and checks single pixels of
 * the screenshots. One test compares a scene with fixed colours and with the same scene from the
 * OpenGL driver; the other runs assembly shaders under Direct3D 9 and Direct3D 8. CPicture owns
 * the window, the driver and the screenshot, and its pixels can be read only after a screenshot
 * has been taken. The fixture starts the video system first and skips the tests when there is no
 * display.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"
#include "engine/video/CreationParameters.h"
#include "engine/video/ImageBuffer.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/video/Texture.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3DInterfaces.h"
#include "engine/video/d3d/Direct3DFactory.h"
#include "engine/video/GPUProgrammingServices.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/d3d/D3D9ShaderRenderers.h"
#include "engine/video/opengl/GLCommon.h"
#include "engine/video/opengl/GLDriver.h"
#include "tests/video/opengl/SystemGLModules.h"

using namespace ketra;
using namespace ketra::video;

// The system's OpenGL driver keeps a little memory it never frees; keeping
// its modules loaded lets the leak checker name (and skip) them.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer calls this function by itself. Each line names a module, and leaks with a
    // matching entry in their stack are not reported.
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libgallium\n";
}

namespace
{
// One scene drawn by a driver of the given type on a window of its own; the
// test reads its pixels from a screenshot.
class CPicture
{
public:
    // Leaves driver null when the window or the driver cannot be made, so a test has to check it
    // before drawing.
    explicit CPicture(u32 driverType)
    {
        platform::SWindowDescription description;
        description.title = "Direct3D picture test";
        description.width = 320;
        description.height = 240;
        description.opengl = true;
        // The attributes must be set before the window is created, because its pixel format is
        // fixed from then on.
        platform::setGLWindowAttributes(platform::SGLContextRequest());
        window = platform::CWindow::create(description);
        if (!window)
            return;
        SKetraCreationParameters parameters;
        parameters.driverType = driverType;
        parameters.windowSize = core::dimension2du(320, 240);
        parameters.bits = 32;
        parameters.windowHandle = window;
        // The factory functions take no back end argument, so the choice has to be made before
        // they are called.
        d3d::selectBackEnd("opengl");
        // Creation messages go to standard output; they are kept in log so that a failing test can
        // show them.
        testing::internal::CaptureStdout();
        // Any type other than OpenGL and Direct3D 8 ends up with the Direct3D 9 driver.
        driver = core::adopt(driverType == EDT_OPENGL      ? createOpenGLDriver(parameters, nullptr)
                             : driverType == EDT_DIRECT3D8 ? createDirect3D8Driver(parameters, nullptr)
                                                           : createDirect3D9Driver(parameters, nullptr));
        log = testing::internal::GetCapturedStdout();
    }
    ~CPicture()
    {
        // What was drawn goes before the driver, the driver before its window.
        shot.reset();
        sprite.reset();
        driver.reset();
        delete window;
    }

    // A 4x4 texture: left half opaque red, right half half-transparent blue.
    ITexture* makeTexture()
    {
        auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(4, 4)));
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                image->setPixel(x, y, x < 2 ? SColor(255, 255, 0, 0) : SColor(128, 0, 0, 255));
        // The texture is returned with a reference of its own that the caller has to adopt; the
        // image is released on return.
        ITexture* texture = driver->createDeviceTexture(image.get());
        return texture;
    }

    // A failing ASSERT only leaves this function, so the caller has to ask HasFatalFailure before
    // it reads pixels.
    void draw()
    {
        auto texture = core::adopt<ITexture>(makeTexture());
        ASSERT_NE(texture.get(), nullptr);
        ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0)));
        // The rectangles take the current material: an unlit one, as the
        // game's 2D materials are.
        CRenderMaterial plain;
        plain.lighting = 0;
        driver->setMaterial(plain);
        // A white rectangle, and a gradient from black on the left to green
        // on the right.
        driver->draw2DRectangleGradient(core::recti(40, 10, 60, 30), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF),
                                        SColor(0xFFFFFFFF), SColor(0xFFFFFFFF));
        // The colours go row by row, left before right: black, green, black, green gives a
        // gradient from left to right.
        driver->draw2DRectangleGradient(core::recti(10, 100, 110, 120), SColor(255, 0, 0, 0), SColor(255, 0, 255, 0),
                                        SColor(255, 0, 0, 0), SColor(255, 0, 255, 0));
        // Opaque red: the left half of the texture at (10, 10), 2x4 pixels.
        driver->draw2DImagePart(texture.get(), core::position2di(10, 10), core::recti(0, 0, 2, 4));
        // The half-transparent right half over the white rectangle.
        driver->draw2DImagePart(texture.get(), core::position2di(40, 10), core::recti(2, 0, 4, 4), nullptr,
                                SColor(255, 255, 255, 255), true);
        // A stretched red part clipped to its upper half.
        const core::recti clip(100, 10, 140, 30);
        // The part is stretched to 40x40, but the clip ends at y = 30: row 20 is red and row 40
        // stays background.
        driver->draw2DImageStretched(texture.get(), core::recti(100, 10, 140, 50), core::recti(0, 0, 2, 4), &clip);
        // The game's sprite material through a vertex list, its red tinted to half.
        sprite = core::adopt(new scene::SImageTexture(content::SContentRef(), u"sprite.png", texture.get()));
        CRenderMaterial material;
        material.materialType = EMT_SPRITE_COLOR_MODULATE;
        material.layerCount = 1;
        material.layers[0].texture = sprite.get();
        material.layers[0].textureWrap = ETC_CLAMP;
        // Without filtering the red half cannot mix with the blue texels next to it at u = 0.5.
        material.layers[0].bilinearFilter = 0;
        material.lighting = 0;
        material.zBuffer = 0;
        material.zWriteEnable = 0;
        driver->setMaterial(material);
        driver->setRenderStates2DMode();
        // The tint is multiplied with the texture, so red becomes 255 * 128 / 255 = 128.
        const SColor tint(255, 128, 255, 255);
        // Corners are given in window pixels, and u stops at 0.5 so that only the red half of the
        // texture is used.
        const SVertex quad[4] = {SVertex(200, 100, 0, tint, 0, 0), SVertex(240, 100, 0, tint, 0.5f, 0),
                                 SVertex(240, 140, 0, tint, 0.5f, 1), SVertex(200, 140, 0, tint, 0, 1)};
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        driver->drawVertexPrimitiveList(quad, 4, indices, 2, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
        ASSERT_TRUE(driver->endScene());
        texture.reset();
        shot = core::adopt(driver->createScreenShot());
        ASSERT_NE(shot.get(), nullptr);
    }

    // Needs a screenshot; before one is taken shot is null.
    SColor at(u32 x, u32 y) const { return shot->getPixel(x, y); }

    platform::CWindow* window = nullptr;
    core::ref_ptr<IVideoDriver> driver;
    core::ref_ptr<scene::SImageTexture> sprite;
    core::ref_ptr<CImageBuffer> shot;
    std::string log;
};

// Compares red, green and blue but not alpha. The larger value always comes first in the
// subtraction, since the unsigned difference would wrap otherwise.
bool near(SColor actual, SColor expected, u32 tolerance = 4)
{
    auto close = [&](u32 a, u32 b) { return (a > b ? a - b : b - a) <= tolerance; };
    return close(actual.getRed(), expected.getRed()) && close(actual.getGreen(), expected.getGreen()) &&
           close(actual.getBlue(), expected.getBlue());
}

class D3D9PictureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ketra::test::loadSystemGLModules();
        // Without DISPLAY the video system is not even started, because the first condition
        // already decides.
        if (!std::getenv("DISPLAY") || !platform::initVideo())
            GTEST_SKIP() << "no display";
        videoStarted = true;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, so only a video system that was really started
        // is shut down.
        if (videoStarted)
            platform::shutdownVideo();
    }
    bool videoStarted = false;
};

// Probes sit on both sides of the edges. The opaque part at (10, 10) is 2x4 pixels, so (11, 13) is
// its last pixel while (12, 12) and (10, 14) are already background. Blue with alpha 128 over
// white leaves 255 * (1 - 128/255) = 127 in red and green and 255 in blue.
TEST_F(D3D9PictureTest, DrawsTheSceneAsTheOpenGLDriverDoes)
{
    struct Probe
    {
        const char* what;
        u32 x, y;
        SColor expected;
        // When false, a probe is held only to its fixed colour and not to the OpenGL picture.
        bool likeOpenGL = true;
    };
    const Probe probes[] = {
        {"opaque quad", 10, 10, SColor(255, 255, 0, 0)},
        {"opaque quad, last pixel", 11, 13, SColor(255, 255, 0, 0)},
        {"right of the opaque quad", 12, 12, SColor(255, 0, 0, 0)},
        {"below the opaque quad", 10, 14, SColor(255, 0, 0, 0)},
        {"half blue over white", 41, 12, SColor(255, 127, 127, 255)},
        {"white beside the blended part", 50, 20, SColor(255, 255, 255, 255)},
        {"scissored quad inside", 120, 20, SColor(255, 255, 0, 0)},
        {"scissored quad cut off", 120, 40, SColor(255, 0, 0, 0)},
        {"gradient left", 10, 110, SColor(255, 0, 0, 0)},
        {"gradient right", 109, 110, SColor(255, 0, 252, 0)},
        {"sprite tinted to half red", 210, 120, SColor(255, 128, 0, 0)},
        {"right of the sprite", 241, 120, SColor(255, 0, 0, 0)},
        {"background", 300, 200, SColor(255, 0, 0, 0)},
    };
    CPicture d3d(EDT_DIRECT3D9);
    ASSERT_NE(d3d.driver.get(), nullptr) << d3d.log;
    EXPECT_NE(d3d.log.find("Using renderer: Direct3D 9.0"), std::string::npos) << d3d.log;
    d3d.draw();
    // The Direct3D picture is finished before the OpenGL driver is made. Both objects live until
    // the end of the test, so the loop can read both screenshots.
    CPicture gl(EDT_OPENGL);
    ASSERT_NE(gl.driver.get(), nullptr) << gl.log;
    gl.draw();
    // Stops here if either draw failed, as at() would otherwise read a screenshot that does not
    // exist.
    ASSERT_FALSE(HasFatalFailure());
    for (const Probe& probe : probes)
    {
        const SColor seen = d3d.at(probe.x, probe.y);
        EXPECT_TRUE(near(seen, probe.expected, 6))
            << probe.what << std::hex << ": 0x" << seen.color << " expected 0x" << probe.expected.color;
        if (probe.likeOpenGL)
        {
            EXPECT_TRUE(near(seen, gl.at(probe.x, probe.y), 6))
            << probe.what << std::hex << ": 0x" << seen.color << " OpenGL driver 0x" << gl.at(probe.x, probe.y).color;
        }
    }
}

// Pixels of the 320x240 window to clip space (rows for dot products), and
// a colour for the pixel shader.
class CShaderConstants : public IShaderCallback
{
public:
    void OnSetConstants(IMaterialRendererServices* services, s32) override
    {
        // Each row fills one register, c0 to c3, and is multiplied with the position by m4x4.
        // Pixel x becomes 2x/320 - 1 and y becomes 1 - 2y/240, which also turns the axis upwards:
        // the corner (20, 150) lands at (-0.875, -0.25).
        const f32 toClip[16] = {2.0f / 320.0f, 0, 0, -1, 0, -2.0f / 240.0f, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
        services->setVertexShaderConstant(toClip, 0, 4);
        // Halves red and keeps the rest. This c0 belongs to the pixel shader and does not collide
        // with the vertex shader's c0.
        const f32 half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
        services->setPixelShaderConstant(half, 0, 1);
        ++calls;
    }
    // Counts the uploads, so the test can tell that the driver asked for the constants while
    // drawing.
    s32 calls = 0;
};

// Transforms by c0..c3 and hands on the texture coordinates; the colour
// comes out with red and blue swapped.
const c8* const SWAPPING_VERTEX_SHADER = "vs.1.1\n"
                                         "m4x4 oPos, v0, c0\n"
                                         "mov oD0, v5.zyxw\n"
                                         "mov oT0, v7\n";
// The texture times c0.
const c8* const TINTING_PIXEL_SHADER = "ps.1.1\n"
                                       "tex t0\n"
                                       "mul r0, t0, c0\n";

// Registers two materials with the same vertex shader, draws a quad with each and then one with a
// fixed-function material. The three lie side by side, so one screenshot shows whether the shaders
// work and whether they leave the ordinary path undisturbed.
TEST_F(D3D9PictureTest, AssemblyShadersRunOnTheOpenGLBackEnd)
{
    for (u32 type : {EDT_DIRECT3D9, EDT_DIRECT3D8})
    {
        SCOPED_TRACE(type == EDT_DIRECT3D9 ? "Direct3D 9" : "Direct3D 8");
        d3dx::resetLookups();
        CPicture picture(type);
        ASSERT_NE(picture.driver.get(), nullptr) << picture.log;
        IGPUProgrammingServices* gpu = picture.driver->getGPUProgrammingServices();
        ASSERT_NE(gpu, nullptr);
        EXPECT_TRUE(picture.driver->queryFeature(EVDF_VERTEX_SHADER_1_1));
        EXPECT_TRUE(picture.driver->queryFeature(EVDF_PIXEL_SHADER_1_1));
        core::ref_ptr<CShaderConstants> constants = core::adopt(new CShaderConstants());

        // A successful call returns the new material's number and a failed one -1; the next
        // material registered gets the following number. Both materials take their constants from
        // the same callback.
        const s32 tinted = gpu->addShaderMaterial(SWAPPING_VERTEX_SHADER, TINTING_PIXEL_SHADER, constants.get(),
                                                  EMT_SOLID, 0);
        const s32 swapped = gpu->addShaderMaterial(SWAPPING_VERTEX_SHADER, "", constants.get(), EMT_SOLID, 0);
        ASSERT_GE(tinted, 0);
        ASSERT_EQ(tinted + 1, swapped);
        // The back end assembles but compiles no high-level programs.
        if (type == EDT_DIRECT3D9)
        {
            testing::internal::CaptureStdout();
            EXPECT_EQ(-1, gpu->addHighLevelShaderMaterial("float4 main() : COLOR { return 1; }", "main", EVST_VS_1_1,
                                                          nullptr, nullptr, EPST_PS_1_1, nullptr, -1, 0));
            const std::string log = testing::internal::GetCapturedStdout();
            EXPECT_NE(std::string::npos, log.find("Could not load shader function D3DXCompileShader from dll, "
                                                  "shaders disabled: d3dx9_30.dll"))
                << log;
            // A program outside the subset is reported by the assembler.
            testing::internal::CaptureStdout();
            EXPECT_EQ(-1, gpu->addShaderMaterial("vs.1.1\nlit r0, v0\n", nullptr, nullptr, -1, 0));
            const std::string refused = testing::internal::GetCapturedStdout();
            EXPECT_NE(std::string::npos,
                      refused.find("Vertex shader compilation failed: (2): error X5000: unsupported instruction 'lit'"))
                << refused;
        }

        auto texture = core::adopt<ITexture>(picture.makeTexture());
        ASSERT_NE(texture.get(), nullptr);
        core::ref_ptr<scene::SImageTexture> image =
            core::adopt(new scene::SImageTexture(content::SContentRef(), u"shader.png", texture.get()));
        ASSERT_TRUE(picture.driver->beginScene(true, true, SColor(255, 0, 0, 0)));
        // Sets the whole material on each call, so the two quads differ only in material type,
        // position and vertex colour.
        auto draw = [&](s32 materialType, f32 left, SColor color) {
            CRenderMaterial material;
            material.materialType = materialType;
            material.layerCount = 1;
            material.layers[0].texture = image.get();
            material.layers[0].textureWrap = ETC_CLAMP;
            material.layers[0].bilinearFilter = 0;
            material.lighting = 0;
            material.zBuffer = 0;
            material.zWriteEnable = 0;
            picture.driver->setMaterial(material);
            // The left (red) half of the texture over the quad.
            SVertexNormal quad[4];
            const f32 corners[4][4] = {{left, 150, 0, 0}, {left + 40, 150, 0.5f, 0}, {left + 40, 190, 0.5f, 1},
                                       {left, 190, 0, 1}};
            for (u32 i = 0; i < 4; ++i)
            {
                // The shader passes z on unchanged with w = 1, so 0.5 lies in the middle of
                // Direct3D's depth range from 0 to 1.
                quad[i].pos = core::vector3df(corners[i][0], corners[i][1], 0.5f);
                quad[i].color = color;
                quad[i].uv = core::vector2df(corners[i][2], corners[i][3]);
                quad[i].normal = core::vector3df(0, 0, -1);
            }
            const u16 indices[6] = {0, 1, 2, 0, 2, 3};
            picture.driver->drawVertexPrimitiveList(quad, 4, indices, 2, EVT_NORMAL, EIT_16BIT, EPT_TRIANGLES);
        };
        // The pixel shader ignores the vertex colour: the red texel times c0 gives 255 * 0.5,
        // about 128.
        draw(tinted, 20, SColor(255, 255, 255, 255));
        {
            // The pixel shader's program, still bound, holds at least eight
            // instructions: the system's software rasteriser reads that far
            // into the instruction list of a fragment program that samples.
            using GetProgramiv = void (*)(GLenum, GLenum, GLint*);
            // The function belongs to an extension and has to be looked up at run time, with the
            // context current.
            auto getProgramiv =
                reinterpret_cast<GetProgramiv>(platform::CGLContext::getProcAddress("glGetProgramivARB"));
            ASSERT_NE(getProgramiv, nullptr);
            GLint bound = 0;
            GLint instructions = 0;
            // The query answers for the program bound at this moment, so it has to come before the
            // next draw. A binding of 0 would mean that no shader program is in use.
            getProgramiv(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
            getProgramiv(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_INSTRUCTIONS_ARB, &instructions);
            EXPECT_NE(bound, 0);
            EXPECT_GE(instructions, 8);
        }
        // Blue vertices become red through the swap and, times the red texture, stay red. Without
        // the swap, blue times red would come out black.
        draw(swapped, 80, SColor(255, 0, 0, 255));
        // A fixed-function material afterwards draws as before.
        CRenderMaterial plain;
        plain.lighting = 0;
        picture.driver->setMaterial(plain);
        picture.driver->draw2DRectangleGradient(core::recti(140, 150, 180, 190), SColor(255, 0, 255, 0),
                                                SColor(255, 0, 255, 0), SColor(255, 0, 255, 0), SColor(255, 0, 255, 0));
        ASSERT_TRUE(picture.driver->endScene());
        texture.reset();
        picture.shot = core::adopt(picture.driver->createScreenShot());
        ASSERT_NE(picture.shot.get(), nullptr);

        // The quads span x from 20 to 60, 80 to 120 and 140 to 180. The first three probes hit
        // their centres, and x = 70 lies in the gap, where the background must still be black.
        EXPECT_TRUE(near(picture.at(40, 170), SColor(255, 128, 0, 0), 6))
            << "texture times c0: 0x" << std::hex << picture.at(40, 170).color;
        EXPECT_TRUE(near(picture.at(100, 170), SColor(255, 255, 0, 0), 6))
            << "blue vertices come out red: 0x" << std::hex << picture.at(100, 170).color;
        EXPECT_TRUE(near(picture.at(160, 170), SColor(255, 0, 255, 0), 6))
            << "fixed-function after the shaders: 0x" << std::hex << picture.at(160, 170).color;
        EXPECT_TRUE(near(picture.at(70, 170), SColor(255, 0, 0, 0), 6))
            << "between the quads: 0x" << std::hex << picture.at(70, 170).color;
        // Each of the two shader draws has to fetch the constants at least once.
        EXPECT_GE(constants->calls, 2);
    }
}
} // namespace
