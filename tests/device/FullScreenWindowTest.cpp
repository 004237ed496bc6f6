#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

#include "engine/platform/Window.h"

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

    auto geometryOf = [display](std::uint64_t id, int& x, int& y, unsigned& w, unsigned& h) {
        ::Window root;
        unsigned border = 0;
        unsigned depth = 0;
        XSync(display, False);
        return XGetGeometry(display, static_cast<::Window>(id), &root, &x, &y, &w, &h, &border, &depth) != 0;
    };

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
