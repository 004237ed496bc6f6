#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/PropertyContainer.h"
#include "engine/core/EventInput.h"
#include "engine/core/EventSystem.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/VideoDriver.h"

#include "PointerLock.h"
#include "ProgressClock.h"
#include "TestVideo.h"

// A real window on the X display named by DISPLAY (the test command starts
// an Xvfb server); skipped without one.
using namespace ketra;

// The system's OpenGL driver keeps a little memory it never frees; keeping
// its modules loaded lets the leak checker name (and skip) them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libgallium\n";
}

namespace
{
class CInputLog : public IEventHandler
{
public:
    CInputLog() { m_categoryMask = EC_ALL; }
    bool onEvent(CEvent* event) override
    {
        const s32 type = event->getTypeId();
        if (const CEventInputKeyDown* key = eventCast<CEventInputKeyDown>(event))
            keys.push_back(std::to_string(key->key) + ":" + std::to_string(key->character));
        if (const CEventInputMouseLeftDown* down = eventCast<CEventInputMouseLeftDown>(event))
        {
            clickX = down->x;
            clickY = down->y;
        }
        types.push_back(type);
        return false;
    }
    bool saw(s32 type) const
    {
        for (s32 t : types)
            if (t == type)
                return true;
        return false;
    }
    std::vector<s32> types;
    std::vector<std::string> keys;
    s32 clickX = -1;
    s32 clickY = -1;
};

// Opens the display, trying again for a moment when the server is busy.
Display* openDisplay()
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

bool displayAvailable()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display* display = openDisplay();
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

bool haveXdotool()
{
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// Runs the device until the condition holds or the time is up (time of
// progress, see CProgressClock).
bool runUntil(CKetraDevice* device, const std::function<bool()>& condition, int milliseconds = 2000)
{
    const test::CProgressClock clock;
    while (clock.seconds() * 1000.0 < milliseconds)
    {
        if (condition())
            return true;
        if (!device->run())
            return condition();
    }
    return condition();
}

// The events the window system queues for a click at (x, y) and for the
// key A typing "a".
void pushPointer(u32 windowId, s32 x, s32 y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
    {
        event = SDL_Event{};
        event.type = type;
        event.button.windowID = windowId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

void pushKey(u32 windowId)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = windowId;
    event.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId;
    event.text.text[0] = 'a';
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&event);
}

// Asks the window to close as a window manager's close box does.
void sendCloseRequest(unsigned long window)
{
    Display* display = openDisplay();
    ASSERT_NE(nullptr, display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}
} // namespace

TEST(KetraDeviceWindowTest, RealWindowTitleInputAndClose)
{
    if (!displayAvailable())
        GTEST_SKIP() << "no X display";

    test::keepSystemGLModulesLoaded();
    testing::internal::CaptureStdout();
    // Created without a window as the game does, then given one.
    auto device = core::adopt(new CKetraDeviceWin32(SKetraCreationParameters()));
    device->getSettings()->setStringW("TitleCaption", core::stringw(u"Ketra Window Test \u00e9"));
    SKetraCreationParameters parameters;
    parameters.driverType = video::EDT_OPENGL;
    parameters.windowSize = core::dimension2du(320, 240);
    const bool applied = device->applyVideoParameters(parameters);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Ketra Game Engine version 0.9.5"));
    // The display's OpenGL normally draws into the window; the window and
    // its input are what is checked here, with or without a driver.
    if (!applied)
        std::printf("No OpenGL driver on this display:\n%s", output.c_str());
    EXPECT_EQ(applied, device->getVideoDriver() != nullptr);
    EXPECT_NE(nullptr, device->getCursorControl());

    platform::CWindow* window = device->getWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(static_cast<void*>(window), device->getCreationParameters().windowHandle);
    EXPECT_EQ("Ketra Window Test \xc3\xa9", window->getTitle());
    const unsigned long xid = static_cast<unsigned long>(window->getNativeHandle());
    ASSERT_NE(0ul, xid);
    s32 width = 0;
    s32 height = 0;
    window->getClientSize(width, height);
    EXPECT_EQ(320, width);
    EXPECT_EQ(240, height);

    CInputLog log;
    device->registerEventHandler(&log, 0);
    device->setUpdateInterval(15);
    // Windows of other programs may take the focus meanwhile.
    device->setRunWhileInactive(true);
    // Frames run while the window is shown.
    EXPECT_TRUE(
        runUntil(device.get(), [&] { return log.saw(EV_SYSTEM_FLOW_UPDATE) && log.saw(EV_SYSTEM_FLOW_RENDER); }));

    // Real input through the X server.  Other test programs open windows on
    // the same display meanwhile (centred, as ours is) and there is one
    // pointer and one keyboard: ours moves to a corner nobody else uses, the
    // tests that move the pointer take turns, and each step first brings the
    // window to the front and gives it the keyboard.  Every command is
    // bounded (xdotool's own waits for focus and pointer run up to 15 s on a
    // busy display); when the display stays contended, the same input is
    // queued as the window system's events instead.
    test::PointerLock pointerLock;
    window->setPosition(1366 - 320 - 16, 16);
    runUntil(
        device.get(), [] { return false; }, 100);
    const std::string id = std::to_string(xid);
    const std::string front = "timeout 3 xdotool windowraise " + id + " windowfocus " + id + " >/dev/null 2>&1";
    const bool xdotool = haveXdotool();
    auto sendInput = [&](const std::string& command) {
        std::system(front.c_str());
        // A click right after the focus arrives would be taken as the click
        // that focused the window.
        runUntil(
            device.get(), [] { return false; }, 50);
        return std::system(("timeout 3 " + command + " >/dev/null 2>&1").c_str()) == 0;
    };
    auto clickSeen = [&] {
        return log.saw(EV_INPUT_MOUSE_MOVE) && log.saw(EV_INPUT_MOUSE_LEFT_DOWN) && log.saw(EV_INPUT_MOUSE_LEFT_UP);
    };
    bool clicked = false;
    for (int attempt = 0; xdotool && attempt < 3 && !clicked; ++attempt)
    {
        if (sendInput("xdotool mousemove --window " + id + " 40 30 click 1"))
            clicked = runUntil(device.get(), clickSeen, 1000);
    }
    if (!clicked)
    {
        std::printf("Pointer input queued directly\n");
        pushPointer(window->getId(), 40, 30);
        clicked = runUntil(device.get(), clickSeen);
    }
    EXPECT_TRUE(clicked);
    EXPECT_EQ(40, log.clickX);
    EXPECT_EQ(30, log.clickY);

    bool typed = false;
    for (int attempt = 0; xdotool && attempt < 3 && !typed; ++attempt)
    {
        if (sendInput("xdotool key a"))
            typed = runUntil(
                device.get(), [&] { return log.saw(EV_INPUT_KEY_DOWN) && log.saw(EV_INPUT_KEY_UP); }, 1000);
    }
    if (!typed)
    {
        std::printf("Key input queued directly\n");
        pushKey(window->getId());
        typed = runUntil(device.get(), [&] { return log.saw(EV_INPUT_KEY_DOWN) && log.saw(EV_INPUT_KEY_UP); });
    }
    EXPECT_TRUE(typed);
    ASSERT_FALSE(log.keys.empty());
    EXPECT_EQ("65:97", log.keys.back());

    // The close box: the close request is posted, the window goes and the
    // loop ends.
    sendCloseRequest(xid);
    bool running = true;
    const test::CProgressClock clock;
    while (running && clock.seconds() < 2)
        running = device->run();
    EXPECT_FALSE(running);
    EXPECT_TRUE(log.saw(EV_SYSTEM_FLOW_CLOSE_REQUEST));
    EXPECT_TRUE(log.saw(EV_SYSTEM_FLOW_DESTROY));
    device->unregisterEventHandler(&log);
}

TEST(KetraDeviceWindowTest, ExternalWindowGivesItsSize)
{
    if (!displayAvailable())
        GTEST_SKIP() << "no X display";
    test::keepSystemGLModulesLoaded();
    Display* display = openDisplay();
    ASSERT_NE(nullptr, display);
    const Window external = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 333, 222, 0, 0, 0);
    XMapWindow(display, external);
    XSync(display, False);

    SKetraCreationParameters parameters;
    parameters.driverType = video::EDT_OPENGL;
    parameters.windowSize = core::dimension2du(0xFFFFFFFFu, 0xFFFFFFFFu);
    parameters.fullscreen = true;
    parameters.windowHandle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(external));
    auto device = core::adopt(new CKetraDeviceWin32(parameters));
    ASSERT_NE(nullptr, device->getWindow());
    EXPECT_TRUE(device->getWindow()->isAdopted());
    EXPECT_EQ(static_cast<std::uint64_t>(external), device->getWindow()->getNativeHandle());
    EXPECT_EQ(core::dimension2du(333, 222), device->getCreationParameters().windowSize);
    EXPECT_FALSE(device->isFullscreen());
    // The owner of the window pumps its messages: run only steps frames.
    EXPECT_TRUE(device->run());
    device.reset();

    XDestroyWindow(display, external);
    XCloseDisplay(display);
}

// A display without visuals for the asked multisampling or stencil buffer
// still gives a window and a driver that draws.
TEST(KetraDeviceWindowTest, OpenGLWindowWithMoreSamplesThanTheDisplayHas)
{
    if (!displayAvailable())
        GTEST_SKIP() << "no X display";
    test::keepSystemGLModulesLoaded();
    testing::internal::CaptureStdout();
    SKetraCreationParameters parameters;
    parameters.driverType = video::EDT_OPENGL;
    parameters.windowSize = core::dimension2du(64, 48);
    parameters.antiAlias = 16;
    parameters.stencilBuffer = true;
    auto device = core::adopt(new CKetraDeviceWin32(parameters));
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, device->getWindow()) << output;
    video::IVideoDriver* driver = device->getVideoDriver();
    ASSERT_NE(nullptr, driver) << output;

    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 255)));
    video::CRenderMaterial plain;
    plain.lighting = 0;
    plain.zBuffer = 0;
    driver->setMaterial(plain);
    driver->draw2DRectangle(video::SColor(255, 0, 255, 0), core::recti(8, 8, 24, 24));
    auto shot = core::adopt<video::CImageBuffer>(driver->createScreenShot());
    driver->endScene();
    ASSERT_NE(nullptr, shot.get());
    EXPECT_EQ(video::SColor(255, 0, 0, 255).color, shot->getPixel(40, 30).color);
    EXPECT_EQ(video::SColor(255, 0, 255, 0).color, shot->getPixel(16, 16).color);
}
