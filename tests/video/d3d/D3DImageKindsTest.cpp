// Every kind of image the game loads (PNG with and without alpha, colour and
// grey JPEG, the two containers with a separate alpha picture) and the
// pictures of the levels that have one, drawn one to one by each driver over
// black: OpenGL and both Direct3D drivers show the decoded picture pixel for
// pixel (within the rounding of filtering), so their pictures are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"
#include "engine/video/CreationParameters.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"
#include "engine/video/d3d/Direct3DFactory.h"
#include "engine/video/opengl/GLDriver.h"
#include "tests/TestPaths.h"
#include "tests/video/ImageFixtures.h"
#include "tests/video/opengl/SystemGLModules.h"

using namespace ketra;
using namespace ketra::video;

namespace
{
namespace fs = std::filesystem;

constexpr s32 kWidth = 1366;
constexpr s32 kHeight = 768;

struct SPicture
{
    std::string name;
    core::ref_ptr<CImageBuffer> image;
};

fixtures::Bytes fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    fixtures::Bytes bytes(in ? static_cast<std::size_t>(in.tellg()) : 0u);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        bytes.clear();
    return bytes;
}

// Colour rows for the made pictures: every channel differs from the others
// and from pixel to pixel.
fixtures::Bytes colourRows(u32 width, u32 height)
{
    fixtures::Bytes rgb;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {static_cast<u8>(20 + x * 7), static_cast<u8>(90 + y * 5), static_cast<u8>(230 - x * 3)});
    return rgb;
}

// The pictures made here, one of each kind the readers take.
std::vector<SPicture> madePictures()
{
    std::vector<std::pair<std::string, fixtures::Bytes>> files;
    files.emplace_back("rgb.png", fixtures::makeRgbPng(6, 5));
    fixtures::PngSpec rgba;
    rgba.width = 5;
    rgba.height = 4;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (u32 i = 0; i < rgba.width * rgba.height; ++i)
        rgba.pixels.insert(rgba.pixels.end(), {static_cast<u8>(i * 11), 200, static_cast<u8>(250 - i * 9), 255});
    files.emplace_back("rgba.png", fixtures::makePng(rgba));
    files.emplace_back("colour.jpg", fixtures::makeJpeg(24, 16, 3, colourRows(24, 16)));
    files.emplace_back("grey.jpg", fixtures::makeGreyJpeg(8, 8, 0x5A));
    files.emplace_back("opaque.jpga", fixtures::makeJpga(fixtures::makeJpeg(16, 8, 3, colourRows(16, 8)),
                                                         fixtures::makeGreyJpeg(16, 8, 0xFF)));
    fixtures::KimgSpec kimg;
    kimg.color = fixtures::makeRgbPng(6, 5);
    kimg.colorKind = 2;
    kimg.alpha = fixtures::makeGreyJpeg(6, 5, 0xFF);
    kimg.alphaKind = 3;
    files.emplace_back("opaque.kimg", fixtures::makeKimg(kimg));
    std::vector<SPicture> pictures;
    for (const auto& [name, bytes] : files)
        pictures.push_back({name, core::adopt(fixtures::readFile(bytes, name.c_str()))});
    return pictures;
}

// The levels' background pictures in the built data (the earlier levels'
// grounds are parts of the level atlas, drawn as sprites).
std::vector<SPicture> levelBackgrounds()
{
    std::vector<SPicture> pictures;
#ifdef NIMBARA_DATA_DIR
    const fs::path assets = fs::path(NIMBARA_DATA_DIR) / "assets";
    std::vector<fs::path> files;
    if (fs::is_directory(assets / "images/levels"))
        for (const fs::directory_entry& entry : fs::directory_iterator(assets / "images/levels"))
            if (entry.path().extension() == ".jpg")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        pictures.push_back({file.filename().string(),
                            core::adopt(fixtures::readFile(fileBytes(file), file.filename().string().c_str()))});
#endif
    return pictures;
}

// A driver of the given type on a window of the screen's size.
class CScreen
{
public:
    explicit CScreen(u32 driverType)
    {
        platform::SWindowDescription description;
        description.title = "Image kinds test";
        description.width = kWidth;
        description.height = kHeight;
        description.opengl = true;
        platform::setGLWindowAttributes(platform::SGLContextRequest());
        window = platform::CWindow::create(description);
        if (!window)
            return;
        SKetraCreationParameters parameters;
        parameters.driverType = driverType;
        parameters.windowSize = core::dimension2du(kWidth, kHeight);
        parameters.bits = 32;
        parameters.windowHandle = window;
        d3d::selectBackEnd("opengl");
        testing::internal::CaptureStdout();
        driver = core::adopt(driverType == EDT_OPENGL      ? createOpenGLDriver(parameters, nullptr)
                             : driverType == EDT_DIRECT3D8 ? createDirect3D8Driver(parameters, nullptr)
                                                           : createDirect3D9Driver(parameters, nullptr));
        log = testing::internal::GetCapturedStdout();
    }
    ~CScreen()
    {
        driver.reset();
        delete window;
    }

    // The picture drawn one to one at the top left corner from the part
    // whose top left corner is `from`, over black; the pixels that stand
    // apart from the picture (its colour times its alpha) by more than the
    // rounding of filtering are counted, the first few described.
    u32 differences(CImageBuffer* image, core::position2di from, std::string& described)
    {
        if (!driver->beginScene(true, true, SColor(255, 0, 0, 0)))
        {
            described += "no scene; ";
            return 1;
        }
        auto texture = core::adopt<ITexture>(driver->createDeviceTexture(image));
        const core::dimension2di size = image->getDimension();
        const s32 width = std::min(kWidth, size.width - from.x);
        const s32 height = std::min(kHeight, size.height - from.y);
        if (texture)
            driver->draw2DImagePart(texture.get(), core::position2di(0, 0),
                                    core::recti(from.x, from.y, from.x + width, from.y + height), nullptr,
                                    SColor(255, 255, 255, 255), true);
        driver->endScene();
        auto shot = core::adopt(driver->createScreenShot());
        const bool made = texture.get() != nullptr;
        texture.reset();
        if (!made || !shot)
        {
            described += made ? "no screenshot; " : "no texture; ";
            return 1;
        }
        // The screenshot's own pixels are read straight from its rows when it
        // has 32 bits a pixel (the drivers' shots do).
        const bool rawShot = shot->getColorFormat() == ECF_A8R8G8B8;
        const auto* shotBytes = static_cast<const u8*>(static_cast<const CImageBuffer*>(shot.get())->getData());
        u32 count = 0;
        for (s32 y = 0; y < height; ++y)
            for (s32 x = 0; x < width; ++x)
            {
                const u32 source = image->getPixel(static_cast<u32>(from.x + x), static_cast<u32>(from.y + y)).color;
                const u32 alpha = source >> 24;
                const u32 expected = (((source >> 16 & 0xFF) * alpha / 255) << 16) |
                                     (((source >> 8 & 0xFF) * alpha / 255) << 8) | ((source & 0xFF) * alpha / 255);
                u32 seen = 0;
                if (rawShot)
                    std::memcpy(&seen, shotBytes + static_cast<size_t>(y) * shot->getPitch() + static_cast<size_t>(x) * 4,
                                4);
                else
                    seen = shot->getPixel(static_cast<u32>(x), static_cast<u32>(y)).color;
                bool off = false;
                for (u32 shift = 0; shift < 24 && !off; shift += 8)
                {
                    const s32 a = static_cast<s32>(seen >> shift & 0xFF);
                    const s32 b = static_cast<s32>(expected >> shift & 0xFF);
                    off = a - b > 2 || b - a > 2;
                }
                if (!off)
                    continue;
                if (++count <= 3)
                {
                    std::ostringstream line;
                    line << "(" << from.x + x << ", " << from.y + y << ") 0x" << std::hex << (seen & 0xFFFFFF)
                         << " for 0x" << expected << std::dec << "; ";
                    described += line.str();
                }
            }
        return count;
    }

    platform::CWindow* window = nullptr;
    core::ref_ptr<IVideoDriver> driver;
    std::string log;
};

class D3DImageKinds : public testing::TestWithParam<u32>
{
protected:
    // Every driver draws the same pictures: they are decoded once for all
    // of them.
    static void SetUpTestSuite()
    {
        pictures = new std::vector<SPicture>(madePictures());
        backgroundCount = 0;
        for (SPicture& picture : levelBackgrounds())
        {
            pictures->push_back(std::move(picture));
            ++backgroundCount;
        }
    }
    static void TearDownTestSuite()
    {
        delete pictures;
        pictures = nullptr;
    }
    void SetUp() override
    {
        ketra::test::loadSystemGLModules();
        if (!std::getenv("DISPLAY") || !platform::initVideo())
            GTEST_SKIP() << "no display";
        videoStarted = true;
    }
    void TearDown() override
    {
        if (videoStarted)
            platform::shutdownVideo();
    }
    bool videoStarted = false;
    static std::vector<SPicture>* pictures;
    static std::size_t backgroundCount;
};

std::vector<SPicture>* D3DImageKinds::pictures = nullptr;
std::size_t D3DImageKinds::backgroundCount = 0;

TEST_P(D3DImageKinds, EveryKindOfPictureAndEveryLevelPictureComesOutPixelForPixel)
{
    ASSERT_NE(pictures, nullptr);
#ifdef NIMBARA_DATA_DIR
    // Levels 11 to 50 have a picture of their own.
    EXPECT_EQ(backgroundCount, 40u);
#endif

    CScreen screen(GetParam());
    ASSERT_NE(screen.driver.get(), nullptr) << screen.log;
    for (const SPicture& picture : *pictures)
    {
        ASSERT_NE(picture.image.get(), nullptr) << picture.name << " did not load";
        const core::dimension2di size = picture.image->getDimension();
        // Pictures larger than the window are drawn a window at a time.
        for (s32 y = 0; y < size.height; y += kHeight)
            for (s32 x = 0; x < size.width; x += kWidth)
            {
                std::string described;
                const u32 count = screen.differences(picture.image.get(), core::position2di(x, y), described);
                EXPECT_EQ(count, 0u) << picture.name << " at (" << x << ", " << y << "): " << described;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, D3DImageKinds, testing::Values(EDT_OPENGL, EDT_DIRECT3D9, EDT_DIRECT3D8),
                         [](const testing::TestParamInfo<u32>& info) {
                             return info.param == EDT_OPENGL      ? std::string("OpenGL")
                                    : info.param == EDT_DIRECT3D9 ? std::string("Direct3D9")
                                                                  : std::string("Direct3D8");
                         });
} // namespace
