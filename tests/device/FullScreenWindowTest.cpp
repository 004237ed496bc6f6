/*
 * Checks the size and place of full-screen windows as the X server sees them, over a connection
 * separate from the one the platform layer uses. The first test covers a window made full screen
 * and one switched later; the second takes one window out of full screen and back. Both start the
 * video layer first, and destroy their windows before closing the connection and shutting the
 * layer down.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <utility>

#include "engine/platform/Window.h"
#include "engine/platform/X11Window.h"

#include "TestVideo.h"

using namespace ketra;

// With no window manager to carry out the request (as under a bare X
// server), a full-screen window still covers the display.
TEST(FullScreenWindow, CoversTheDisplayWithoutAWindowManager)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::startTestVideo());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));

    // Returns the status instead of asserting inside, because a fatal assertion can't be used in a
    // function that returns a value.
    auto geometryOf = [display](std::uint64_t id, int& x, int& y, unsigned& w, unsigned& h) {
        ::Window root;
        unsigned border = 0;
        unsigned depth = 0;
        // Settles only this connection's requests. Those the window made must have reached the
        // server already for the geometry to show them.
        XSync(display, False);
        return XGetGeometry(display, static_cast<::Window>(id), &root, &x, &y, &w, &h, &border, &depth) != 0;
    };

    // Both ways into full screen must end in the same geometry: set in the description, or set by
    // setStyle on an existing window.
    for (bool atCreation : {true, false})
    {
        SCOPED_TRACE(atCreation ? "full screen when made" : "switched to full screen");
        platform::SWindowDescription description;
        description.title = "full screen";
        description.fullscreen = atCreation;
        platform::CWindow* window = platform::CWindow::create(description);
        ASSERT_NE(window, nullptr);
        if (!atCreation)
            window->setStyle(true, false);
        // Starts off target, so a position that was never written can't pass for the expected 0.
        int x = -1;
        int y = -1;
        unsigned w = 0;
        unsigned h = 0;
        ASSERT_TRUE(geometryOf(window->getNativeHandle(), x, y, w, h));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(static_cast<int>(w), screenWidth);
        EXPECT_EQ(static_cast<int>(h), screenHeight);
        window->destroy();
        delete window;
    }
    XCloseDisplay(display);
    platform::shutdownVideo();
}

// Without a window manager a window made full screen covers the display by
// hand; it leaves full screen for a framed window of the asked size, keeps
// covering the display at the desktop's mode and comes back to it.
TEST(FullScreenWindow, ByHandCoverLeavesAndReturns)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::startTestVideo());
    // The skip returns at once, so the video layer started above has to be shut down first.
    if (platform::x11WindowManagerRunning())
    {
        platform::shutdownVideo();
        GTEST_SKIP() << "a window manager runs";
    }
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const unsigned screenWidth = static_cast<unsigned>(DisplayWidth(display, DefaultScreen(display)));
    const unsigned screenHeight = static_cast<unsigned>(DisplayHeight(display, DefaultScreen(display)));
    // The status isn't checked here: on failure the size stays 0 by 0, which matches none of the
    // expected sizes.
    auto sizeOf = [display](const platform::CWindow* window) {
        ::Window root;
        int x = 0;
        int y = 0;
        unsigned w = 0;
        unsigned h = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XSync(display, False);
        XGetGeometry(display, static_cast<::Window>(window->getNativeHandle()), &root, &x, &y, &w, &h, &border, &depth);
        return std::pair<unsigned, unsigned>(w, h);
    };

    // Asks for 320 by 200 and full screen together; full screen wins, so the window must measure
    // as large as the display.
    platform::SWindowDescription description;
    description.title = "by hand";
    description.width = 320;
    description.height = 200;
    description.fullscreen = true;
    platform::CWindow* window = platform::CWindow::create(description);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->coversDisplayByHand());
    EXPECT_EQ(sizeOf(window), std::make_pair(screenWidth, screenHeight));

    platform::SDisplayMode desktop;
    ASSERT_TRUE(platform::getDesktopDisplayMode(desktop));
    // Asking for the mode the desktop already has must succeed and leave the covering window as it
    // was.
    EXPECT_EQ(platform::setFullscreenMode(window, desktop), platform::EDisplayChangeResult::Succeeded);
    EXPECT_TRUE(window->coversDisplayByHand());
    EXPECT_EQ(sizeOf(window), std::make_pair(screenWidth, screenHeight));

    // Full screen is left first and the size set after, so that 320 by 200 applies to the framed
    // window.
    window->setStyle(false, false);
    window->setClientSize(320, 200);
    EXPECT_FALSE(window->coversDisplayByHand());
    std::int32_t width = 0;
    std::int32_t height = 0;
    window->getClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    // The window's own answer and the server's must agree, so a size only recorded by the window
    // would fail here.
    EXPECT_EQ(sizeOf(window), std::make_pair(320u, 200u));

    // The same window goes back, which shows that leaving full screen didn't use up its ability to
    // cover the display.
    window->setStyle(true, false);
    EXPECT_EQ(sizeOf(window), std::make_pair(screenWidth, screenHeight));
    window->destroy();
    delete window;
    XCloseDisplay(display);
    platform::shutdownVideo();
}
