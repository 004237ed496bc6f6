#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/EventInput.h"
#include "engine/core/EventSystem.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/platform/X11Window.h"
#include "engine/video/ImageBuffer.h"

#include "ProgressClock.h"
#include "TestVideo.h"
#include "tests/video/IconFixtures.h"

// The device's own pictures on a real window of the X display named by
// DISPLAY (the test command starts an Xvfb server); skipped without one.
using namespace ketra;

// The leak checker's suppressions for the system's OpenGL modules come with
// the window tests of this folder.

namespace
{
class CEventRecorder : public IEventHandler
{
public:
    CEventRecorder() { m_categoryMask = EC_ALL; }
    bool onEvent(CEvent* event) override
    {
        if (const auto* display = eventCast<CEventSystemDisplayChanged>(event))
            displays.push_back({display->bits, display->width, display->height});
        if (const auto* key = eventCast<CEventInputKeyDown>(event))
            keys.push_back({key->key, key->character});
        return false;
    }
    std::vector<std::vector<s32>> displays;
    std::vector<std::pair<u32, u32>> keys;
};

// Runs the device until the condition holds; generous, for loaded machines.
bool runSurfaceUntil(CKetraDeviceWin32* device, const std::function<bool()>& condition, int seconds = 60)
{
    const ketra::test::CProgressClock clock;
    while (!condition())
    {
        if (clock.seconds() >= seconds || !device->run())
            return condition();
    }
    return true;
}

// A window device in a folder of its own (its working folder while it is
// made, so it finds the folder's "icon.ico").
class WindowSurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || !platform::x11DisplayAvailable())
            GTEST_SKIP() << "no X display";
        ketra::test::keepSystemGLModulesLoaded();
        m_previous = std::filesystem::current_path();
        m_folder = m_previous / (std::string("surface-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        device.reset();
        if (!m_folder.empty())
        {
            std::filesystem::current_path(m_previous);
            std::filesystem::remove_all(m_folder);
        }
    }

    void writeFile(const char* name, const std::string& bytes) const
    {
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
    }

    bool makeDevice(s32 width, s32 height)
    {
        std::filesystem::current_path(m_folder);
        SKetraCreationParameters parameters;
        parameters.driverType = video::EDT_OPENGL;
        parameters.windowSize = core::dimension2du(static_cast<u32>(width), static_cast<u32>(height));
        testing::internal::CaptureStdout();
        device = core::adopt(new CKetraDeviceWin32(parameters));
        output = testing::internal::GetCapturedStdout();
        std::filesystem::current_path(m_previous);
        if (!device->getWindow())
            return false;
        xid = device->getWindow()->getNativeHandle();
        return xid != 0;
    }

    core::ref_ptr<CKetraDeviceWin32> device;
    std::uint64_t xid = 0;
    std::string output;

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

TEST_F(WindowSurface, PresentedPicturesCoverTheClientArea)
{
    ASSERT_TRUE(makeDevice(64, 48)) << output;
    platform::CWindow* window = device->getWindow();
    // A corner of the display that no other test's window uses.
    window->setPosition(1366 - 64 - 40, 768 - 48 - 40);
    ASSERT_TRUE(runSurfaceUntil(device.get(), [&] { return platform::x11IsWindowViewable(xid); }));

    // Four columns and two rows of colours.
    auto image =
        core::adopt(new video::CImageBuffer(content::SContentRef(), video::ECF_A8R8G8B8, core::dimension2di(4, 2)));
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 4; ++x)
            image->setPixel(x, y, video::SColor(255, 40 + 60 * x, 30 + 150 * y, 200 - 40 * x));

    struct SCase
    {
        const char* what;
        bool withRect;
        core::recti rect;
        // The image pixel that the client area's pixel (x, y) shows.
        std::function<core::position2di(s32, s32)> from;
    };
    const SCase cases[] = {
        {"whole image", false, core::recti(), [](s32 x, s32 y) { return core::position2di(x * 4 / 64, y * 2 / 48); }},
        {"middle two columns, lower row", true, core::recti(1, 1, 3, 2),
         [](s32 x, s32) { return core::position2di(1 + x * 2 / 64, 1); }},
        {"rectangle reaching past the image is cut", true, core::recti(2, -5, 9, 1),
         [](s32 x, s32) { return core::position2di(2 + x * 2 / 64, 0); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> expected(64 * 48);
        for (s32 y = 0; y < 48; ++y)
            for (s32 x = 0; x < 64; ++x)
            {
                const core::position2di p = c.from(x, y);
                expected[static_cast<size_t>(y * 64 + x)] =
                    image->getPixel(static_cast<u32>(p.x), static_cast<u32>(p.y)).color;
            }
        // Other programs' windows may cover ours for a moment: bring it to
        // the front and present again until the pixels read back.
        std::vector<std::uint32_t> shown;
        const bool matched = runSurfaceUntil(device.get(), [&] {
            platform::x11BringWindowToFront(xid);
            if (!device->present(image.get(), nullptr, c.withRect ? &c.rect : nullptr))
                return false;
            return platform::x11ReadWindowPixels(xid, 0, 0, 64, 48, shown) && shown == expected;
        });
        EXPECT_TRUE(matched);
        if (!matched && shown.size() == expected.size())
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i] != expected[i])
                {
                    ADD_FAILURE() << "first difference at " << i % 64 << "," << i / 64 << ": " << std::hex
                                  << shown[i] << " instead of " << expected[i];
                    break;
                }
    }
    // Nothing to draw, or nowhere to draw it.
    const core::recti outside(10, 10, 20, 20);
    EXPECT_FALSE(device->present(nullptr, nullptr, nullptr));
    EXPECT_FALSE(device->present(image.get(), nullptr, &outside));
    device->closeDevice();
    EXPECT_FALSE(device->run());
}

TEST_F(WindowSurface, TheScreenReadShowsAPresentedPictureWhereItsWindowLies)
{
    ASSERT_TRUE(makeDevice(64, 48)) << output;
    platform::CWindow* window = device->getWindow();
    // A corner of the display that no other test's window uses.
    window->setPosition(40, 768 - 48 - 40);
    ASSERT_TRUE(runSurfaceUntil(device.get(), [&] { return platform::x11IsWindowViewable(xid); }));

    // A picture whose every pixel differs from its neighbours, so that a
    // row read with the wrong stride or a pixel out of place shows.
    auto image =
        core::adopt(new video::CImageBuffer(content::SContentRef(), video::ECF_A8R8G8B8, core::dimension2di(64, 48)));
    for (u32 y = 0; y < 48; ++y)
        for (u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, video::SColor(255, 3 * x + 7, 5 * y + 11, (x * 13 + y * 29) & 0xFF));

    // The screen as one picture, 0xFFRRGGBB, and the window's part of it
    // equal to the window's own pixels.
    int width = 0, height = 0;
    std::vector<std::uint32_t> screen, own;
    s32 left = 0, top = 0;
    const bool matched = runSurfaceUntil(device.get(), [&] {
        platform::x11BringWindowToFront(xid);
        if (!device->present(image.get(), nullptr, nullptr))
            return false;
        window->getPosition(left, top);
        if (!platform::x11ReadScreenPixels(width, height, screen) ||
            !platform::x11ReadWindowPixels(xid, 0, 0, 64, 48, own))
            return false;
        if (width < left + 64 || height < top + 48 || screen.size() != static_cast<size_t>(width) * height)
            return false;
        for (s32 y = 0; y < 48; ++y)
            for (s32 x = 0; x < 64; ++x)
                if (screen[static_cast<size_t>((top + y) * width + left + x)] !=
                        image->getPixel(static_cast<u32>(x), static_cast<u32>(y)).color ||
                    own[static_cast<size_t>(y * 64 + x)] !=
                        image->getPixel(static_cast<u32>(x), static_cast<u32>(y)).color)
                    return false;
        return true;
    });
    EXPECT_TRUE(matched) << "window at " << left << "," << top << " on a screen of " << width << "x" << height;
    EXPECT_EQ(width, 1366);
    EXPECT_EQ(height, 768);
    device->closeDevice();
}

TEST_F(WindowSurface, WindowIconComesFromTheIconFile)
{
    using namespace video::test;
    writeFile("icon.ico", iconFile({{16, 16, 32, bitmapPicture(16, 16, 32, 1)},
                                    {48, 48, 32, pngPicture(48, 48, 2)},
                                    {32, 32, 8, bitmapPicture(32, 32, 8, 3)}}));
    ASSERT_TRUE(makeDevice(64, 48)) << output;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> icon;
    ASSERT_TRUE(runSurfaceUntil(device.get(), [&] { return platform::x11GetWindowIcon(xid, width, height, icon); }));
    ASSERT_EQ(width, 48);
    ASSERT_EQ(height, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(icon[static_cast<size_t>(y * 48 + x)], expectedIconPixel(x, y, 0, 2)) << x << "," << y;
}

TEST_F(WindowSurface, BrokenOrMissingIconFilesLeaveTheWindowWithoutOne)
{
    writeFile("icon.ico", "not an icon");
    ASSERT_TRUE(makeDevice(64, 48)) << output;
    EXPECT_NE(output.find("WRN: Could not read the icon file icon.ico: not an icon file"), std::string::npos)
        << output;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> icon;
    EXPECT_FALSE(platform::x11GetWindowIcon(xid, width, height, icon));
    EXPECT_TRUE(device->run());
}

TEST_F(WindowSurface, DisplayChangesAndComposedTextBecomeEvents)
{
    ASSERT_TRUE(makeDevice(64, 48)) << output;
    CEventRecorder recorder;
    device->registerEventHandler(&recorder, 0);
    const std::uint32_t id = device->getWindow()->getId();

    // The window system tells of a changed display (as xrandr would make
    // it): event 14 with the desktop mode as it is now.
    SDL_Event event{};
    event.type = SDL_DISPLAYEVENT;
    event.display.display = 0;
    event.display.event = SDL_DISPLAYEVENT_CONNECTED;
    SDL_PushEvent(&event);
    // An input method commits two characters without a key press.
    event = SDL_Event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = id;
    std::strcpy(event.text.text, "\xc3\xa9\xe3\x81\x8b");
    SDL_PushEvent(&event);

    ASSERT_TRUE(runSurfaceUntil(device.get(), [&] { return !recorder.displays.empty() && recorder.keys.size() >= 2; }));
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    EXPECT_EQ(recorder.displays.front(),
              (std::vector<s32>{static_cast<s32>(SDL_BYTESPERPIXEL(desktop.format) * 8), desktop.w, desktop.h}));
    ASSERT_EQ(recorder.keys.size(), 2u);
    EXPECT_EQ(recorder.keys[0], (std::pair<u32, u32>(0, 0xE9)));
    EXPECT_EQ(recorder.keys[1], (std::pair<u32, u32>(0, 0x304B)));
    device->unregisterEventHandler(&recorder);
}
} // namespace
