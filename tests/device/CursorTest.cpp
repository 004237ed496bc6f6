#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PointerLock.h"
#include "TestVideo.h"
#include "engine/core/RefPtr.h"
#include "engine/device/Win32Cursor.h"
#include "engine/platform/Clock.h"
#include "engine/platform/MouseCursor.h"
#include "engine/platform/Window.h"
#include "engine/platform/X11Window.h"
#include "engine/video/ImageBuffer.h"

using ketra::CWin32Cursor;
using ketra::core::position2di;

namespace
{
// The cursor the X server shows at the pointer.
struct Shown
{
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<ketra::u32> pixels;
};

// Near the screen's right edge, away from the centred windows of other
// tests running on the same display.
constexpr int kWindowX = 1090;
constexpr int kWindowY = 500;
constexpr int kWindowWidth = 270;
constexpr int kWindowHeight = 240;

// A shown window on the test display; the tests skip without one.
class CursorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        m_pointerLock = std::make_unique<ketra::test::PointerLock>();
        ASSERT_TRUE(ketra::test::startTestVideo()) << ketra::platform::getLastError();
        m_videoUp = true;
        ketra::platform::SWindowDescription description;
        description.title = "cursor";
        description.centered = false;
        description.x = kWindowX;
        description.y = kWindowY;
        description.width = kWindowWidth;
        description.height = kWindowHeight;
        m_window = ketra::platform::CWindow::create(description);
        ASSERT_NE(m_window, nullptr) << ketra::platform::getLastError();
        pump();
    }

    void TearDown() override
    {
        delete m_window;
        if (m_videoUp)
            ketra::platform::shutdownVideo();
    }

    static void pump()
    {
        ketra::platform::SWindowMessage message;
        for (int i = 0; i < 20; ++i)
        {
            while (ketra::platform::peekMessage(message))
            {
            }
            ketra::platform::sleepMilliseconds(5);
        }
    }

    std::unique_ptr<ketra::test::PointerLock> m_pointerLock;
    // What the pointer shows belongs to the topmost window under it, and
    // other tests open windows on the same display: bring ours back on top
    // (and the pointer back) until the pointer is over it.
    bool keepPointerOverWindow(CWin32Cursor* cursor)
    {
        const position2di position = cursor->getPosition();
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            pump();
            if (ketra::platform::x11IsPointerOverWindow(m_window->getNativeHandle()))
                return true;
            m_window->raise(false);
            cursor->setPosition(position);
        }
        return false;
    }

    // Reads what the pointer shows over our window.  Another test may move
    // the pointer between the check and the read, so a mismatch is read
    // again a few times; a wrong cursor fails every read.
    template <class Check>
    void expectShownEventually(CWin32Cursor* cursor, Check check)
    {
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            const bool over = keepPointerOverWindow(cursor);
            Shown shown;
            const bool read = ketra::platform::x11GetShownCursor(shown.width, shown.height, shown.hotX, shown.hotY,
                                                                 shown.pixels);
            if (over && read && check(shown, false))
                return;
            if (attempt == 9)
            {
                EXPECT_TRUE(over) << "the pointer never got over the test window";
                EXPECT_TRUE(read) << "no cursor shown";
                check(shown, true);
            }
        }
    }

    ketra::platform::CWindow* m_window = nullptr;
    bool m_videoUp = false;
};

ketra::video::CImageBuffer* makeImage(int width, int height, ketra::u32 seed)
{
    auto* image = new ketra::video::CImageBuffer(ketra::content::SContentRef(), ketra::video::ECF_A8R8G8B8,
                                                 ketra::core::dimension2di(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Opaque colours that differ per pixel, and one transparent
            // pixel: the server keeps colours premultiplied by alpha.
            const ketra::u32 colour = (x == 0 && y == 0) ? 0u : 0xFF000000u | (seed * 977u + x * 31u + y * 4099u) % 0xFFFFFFu;
            image->setPixel(x, y, ketra::video::SColor(colour));
        }
    return image;
}

// True when the shown cursor is the image with its hot spot; with report
// set, every difference is also a test failure.
bool shows(const Shown& shown, const ketra::video::CImageBuffer* image, int hotX, int hotY, bool report)
{
    const bool sameSize = shown.width == image->getDimension().width && shown.height == image->getDimension().height;
    if (report)
    {
        EXPECT_EQ(shown.width, image->getDimension().width);
        EXPECT_EQ(shown.height, image->getDimension().height);
        EXPECT_EQ(shown.hotX, hotX);
        EXPECT_EQ(shown.hotY, hotY);
    }
    if (!sameSize)
        return false;
    bool same = shown.hotX == hotX && shown.hotY == hotY;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
        {
            const ketra::u32 expected = image->getPixel(x, y).color;
            if (shown.pixels[static_cast<size_t>(y * shown.width + x)] == expected)
                continue;
            same = false;
            if (report)
            {
                ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex
                              << shown.pixels[static_cast<size_t>(y * shown.width + x)] << " for " << expected;
                return false;
            }
        }
    return same;
}

// Other tests on the same display may move the pointer between our move and
// our read (a window switching to full screen, for one), so a round trip
// gets a few tries; a wrong conversion fails every one of them.
template <class Step>
bool eventually(Step step)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (step())
            return true;
        ketra::platform::sleepMilliseconds(20);
    }
    return false;
}

TEST_F(CursorTest, PositionSetIsThePositionReadBack)
{
    auto cursor = ketra::core::adopt(new CWin32Cursor(m_window));
    cursor->setFullscreen(false);
    // Inside the client area, on its corners, and outside it on all sides.
    // The pointer must stay on the screen (1366 x 768 at most).
    const position2di positions[] = {{10, 20}, {0, 0}, {kWindowWidth - 1, kWindowHeight - 1}, {-30, -15},
                                     {kWindowWidth + 2, 5}, {5, kWindowHeight + 3}};
    for (const position2di& position : positions)
    {
        position2di read;
        EXPECT_TRUE(eventually([&] {
            cursor->setPosition(position);
            if (cursor->getPosition() != position)
                return false;
            cursor->updatePosition();
            read = cursor->getPosition();
            return read == position;
        })) << position.x << "," << position.y << " read back as " << read.x << "," << read.y;
        ASSERT_EQ(cursor->getPositions().size(), 1u);
        EXPECT_EQ(cursor->getPositions()[0], read);
        ketra::core::array<position2di> copied;
        copied.push_back(position2di(7, 7));
        copied.push_back(position2di(8, 8));
        cursor->copyPositions(copied);
        ASSERT_EQ(copied.size(), 1u);
        EXPECT_EQ(copied[0], read);
    }

    // Client coordinates: the pointer is at the window's place plus them.
    ketra::s32 clientX = 0, clientY = 0;
    m_window->getPosition(clientX, clientY);
    EXPECT_TRUE(eventually([&] {
        cursor->setPosition(position2di(5, 6));
        int screenX = 0, screenY = 0;
        return ketra::platform::getPointerScreenPosition(m_window->getBackendWindow(), screenX, screenY) &&
               screenX == clientX + 5 &&
               screenY == clientY + 6;
    }));

    // Showing and hiding keep the pointer where it is.
    EXPECT_TRUE(eventually([&] {
        cursor->setPosition(position2di(5, 6));
        cursor->setVisible(false);
        const bool hidden = !cursor->isVisible();
        cursor->setVisible(false);
        cursor->setVisible(true);
        cursor->updatePosition();
        return hidden && cursor->isVisible() && cursor->getPosition() == position2di(5, 6);
    }));
}

// A pointer moved by another program (as test tools and remote desktops
// move it) is read where it is, and a new cursor picture leaves it there.
TEST_F(CursorTest, APointerMovedByAnotherProgramIsReadWhereItIsAndANewPictureLeavesItThere)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xdotool";
    auto cursor = ketra::core::adopt(new CWin32Cursor(m_window));
    cursor->setFullscreen(false);
    ketra::s32 clientX = 0, clientY = 0;
    m_window->getPosition(clientX, clientY);
    auto image = ketra::core::adopt(makeImage(12, 10, 3));
    const position2di places[] = {{100, 80}, {30, 150}};
    for (const position2di& place : places)
    {
        position2di read;
        EXPECT_TRUE(eventually([&] {
            // Our own move first: the pointer was last seen there.
            cursor->setPosition(position2di(10, 10));
            cursor->updatePosition();
            pump();
            const std::string move = "xdotool mousemove " + std::to_string(clientX + place.x) + " " +
                                     std::to_string(clientY + place.y);
            if (std::system(move.c_str()) != 0)
                return false;
            pump();
            cursor->updatePosition();
            read = cursor->getPosition();
            if (read != place)
                return false;
            // The picture changes under the resting pointer.
            if (!cursor->setCursorImage(image.get(), 2, 2))
                return false;
            pump();
            cursor->updatePosition();
            read = cursor->getPosition();
            return read == place;
        })) << place.x << "," << place.y << " read as " << read.x << "," << read.y;
    }
}

TEST_F(CursorTest, WithoutWindowPositionIsUnknown)
{
    auto cursor = ketra::core::adopt(new CWin32Cursor(nullptr));
    EXPECT_EQ(cursor->getPosition(), position2di(0, 0));
    EXPECT_TRUE(cursor->getPositions().empty());
    cursor->setPosition(position2di(3, 4)); // stored, pointer not moved
    EXPECT_EQ(cursor->getPosition(), position2di(3, 4));
    cursor->updatePosition();
    EXPECT_EQ(cursor->getPosition(), position2di(-1, -1));
    // The cursor changes, but without a window it has no place.
    EXPECT_FALSE(cursor->setCursorImage(nullptr, 0, 0));
}

TEST_F(CursorTest, CustomCursorStaysInstalledUntilReplaced)
{
    auto cursor = ketra::core::adopt(new CWin32Cursor(m_window));
    cursor->setFullscreen(false);
    cursor->setPosition(position2di(40, 30));

    auto first = ketra::core::adopt(makeImage(12, 10, 1));
    ASSERT_TRUE(cursor->setCursorImage(first.get(), 2, 3));
    expectShownEventually(cursor.get(),
                          [&](const Shown& shown, bool report) { return shows(shown, first.get(), 2, 3, report); });

    // Neither time, nor hiding and showing, nor other calls take it away.
    cursor->setVisible(false);
    cursor->setVisible(true);
    cursor->updatePosition();
    cursor->setPosition(position2di(50, 35));
    expectShownEventually(cursor.get(),
                          [&](const Shown& shown, bool report) { return shows(shown, first.get(), 2, 3, report); });

    // A refused image (hot spot outside it) leaves the cursor in force.
    auto second = ketra::core::adopt(makeImage(16, 16, 2));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cursor->setCursorImage(second.get(), 16, 0));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not make the cursor"), std::string::npos);
    expectShownEventually(cursor.get(),
                          [&](const Shown& shown, bool report) { return shows(shown, first.get(), 2, 3, report); });

    // The image belongs to the caller; the cursor does not need it later.
    ASSERT_TRUE(cursor->setCursorImage(second.get(), 15, 15));
    first.reset();
    expectShownEventually(cursor.get(),
                          [&](const Shown& shown, bool report) { return shows(shown, second.get(), 15, 15, report); });

    // No image: the standard arrow.
    ASSERT_TRUE(cursor->setCursorImage(nullptr, 0, 0));
    expectShownEventually(cursor.get(), [&](const Shown& shown, bool report) {
        const bool arrow = !shows(shown, second.get(), 15, 15, false);
        EXPECT_TRUE(arrow || !report) << "the last image is still shown";
        return arrow;
    });
}

TEST_F(CursorTest, OtherImageFormatsBecomeCursors)
{
    auto cursor = ketra::core::adopt(new CWin32Cursor(m_window));
    cursor->setFullscreen(false);
    cursor->setPosition(position2di(60, 60));
    const ketra::video::EColorFormat formats[] = {ketra::video::ECF_A1R5G5B5, ketra::video::ECF_A4R4G4B4,
                                                  ketra::video::ECF_R5G6B5, ketra::video::ECF_R8G8B8};
    for (ketra::video::EColorFormat format : formats)
    {
        auto image = ketra::core::adopt(
            new ketra::video::CImageBuffer(ketra::content::SContentRef(), format, ketra::core::dimension2di(9, 7)));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                image->setPixel(x, y, ketra::video::SColor(255, 255, 0, 0));
        EXPECT_TRUE(cursor->setCursorImage(image.get(), 4, 3)) << format;
        // Red as the format holds it, (nearly) opaque.
        const ketra::u32 expected = image->getPixel(0, 0).color;
        EXPECT_GE(expected >> 24, 0xF0u) << format;
        EXPECT_GE((expected >> 16) & 0xFF, 0xF0u) << format;
        expectShownEventually(cursor.get(), [&](const Shown& shown, bool report) {
            if (report)
            {
                EXPECT_EQ(shown.width, 9) << format;
                EXPECT_EQ(shown.height, 7) << format;
            }
            if (shown.width != 9 || shown.height != 7)
                return false;
            if (report)
            {
                EXPECT_EQ(shown.pixels[0], expected) << format;
                EXPECT_EQ(shown.pixels[62], expected) << format;
            }
            return shown.pixels[0] == expected && shown.pixels[62] == expected;
        });
    }
}
} // namespace
