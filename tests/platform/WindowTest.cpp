/*
 * Pushes SDL events into the queue and reads them back through peekMessage and waitMessage as
 * window messages, checking their order and fields. One event may give no message, one or several,
 * so a final peek that finds nothing shows that no extra ones were made. Window ids 3 and 7 are
 * plain numbers in the pushed events; no window with them is created. Other tests create a real
 * window on the dummy driver or raise signals. Each test that needs video starts it through
 * SDummyVideo, and ends it when the test returns.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "engine/platform/Window.h"

using namespace ketra::platform;

namespace
{
// The message layer over SDL's dummy video driver: no display needed, and
// events are pushed as the system would queue them.
struct SDummyVideo
{
    // SDL picks its driver when video starts, so the variable is set first; the 1 replaces a value
    // already in the environment.
    SDummyVideo()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        started = initVideo();
    }
    ~SDummyVideo()
    {
        if (started)
            shutdownVideo();
    }
    // Says whether a shutdown is still owed; a test that restarts video itself has to keep it up
    // to date.
    bool started;
};

void pushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.windowID = 7;
    SDL_PushEvent(&event);
}

// The event starts zeroed and the copy leaves out the last byte, so the text is terminated even
// when a long one is cut.
void pushText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = 7;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}
} // namespace

TEST(PlatformWindowTest, VirtualKeyCodes)
{
    struct Case
    {
        SDL_Keycode key;
        std::uint32_t virtualKey;
    };
    // Several keys share a code: both Enter keys give 13, and a left or right modifier gives the
    // general one. Function keys count up from 0x70, so F12 is 0x70 + 11 = 0x7B. A key without a
    // code, here F24, gives 0.
    const Case cases[] = {
        {SDLK_a, 'A'},        {SDLK_z, 'Z'},         {SDLK_0, '0'},         {SDLK_9, '9'},
        {SDLK_F1, 0x70},      {SDLK_F12, 0x7B},      {SDLK_RETURN, 13},     {SDLK_KP_ENTER, 13},
        {SDLK_ESCAPE, 27},    {SDLK_BACKSPACE, 8},   {SDLK_TAB, 9},         {SDLK_SPACE, 32},
        {SDLK_LEFT, 0x25},    {SDLK_DOWN, 0x28},     {SDLK_LSHIFT, 0x10},   {SDLK_RCTRL, 0x11},
        {SDLK_LALT, 0x12},    {SDLK_KP_0, 0x60},     {SDLK_KP_9, 0x69},     {SDLK_DELETE, 0x2E},
        {SDLK_MINUS, 0xBD},   {SDLK_QUOTE, 0xDE},    {SDLK_UNKNOWN, 0},     {SDLK_F24, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.virtualKey, virtualKeyFromKeycode(c.key)) << c.key;
}

TEST(PlatformWindowTest, KeyDownCarriesTheTextTypedWithIt)
{
    SDummyVideo video;
    if (!video.started)
        GTEST_SKIP() << getLastError();
    pushKey(SDL_KEYDOWN, SDLK_a);
    pushText("\xc3\xa4"); // a-umlaut from a layout that types it on this key
    pushKey(SDL_KEYUP, SDLK_a);
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYDOWN, SDLK_LEFT);
    pushKey(SDL_KEYDOWN, SDLK_b);
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD800 + 0x3D = 0xD83D, and
    // its lower ten, 0x200, give 0xDC00 + 0x200 = 0xDE00.
    pushText("\xf0\x9f\x98\x80"); // outside the basic plane: two units
    pushKey(SDL_KEYDOWN, SDLK_b, 1);

    SWindowMessage m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::KeyDown, m.type);
    EXPECT_EQ(7u, m.windowId);
    // The key and its text are separate: the virtual key stays 'A' while the character is 0xE4,
    // the code point of the two pushed bytes.
    EXPECT_EQ(static_cast<std::uint32_t>('A'), m.virtualKey);
    EXPECT_EQ(0xE4, m.character);
    EXPECT_FALSE(m.repeat);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::KeyUp, m.type);
    // No text was pushed for the release; it repeats the character that its key press carried.
    EXPECT_EQ(0xE4, m.character);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::KeyDown, m.type);
    EXPECT_EQ(13u, m.virtualKey);
    // Return gets its character 13 without a text event, while the arrow key below has none and is
    // marked as extended.
    EXPECT_EQ(13, m.character);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(0x25u, m.virtualKey);
    EXPECT_EQ(0, m.character);
    EXPECT_TRUE(m.extended);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(0xD83D, m.character);
    // The second unit follows as a character without a key.
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::KeyDown, m.type);
    EXPECT_EQ(0u, m.virtualKey);
    EXPECT_EQ(0xDE00, m.character);
    // A repeat without text of its own does not borrow any.
    ASSERT_TRUE(peekMessage(m));
    EXPECT_TRUE(m.repeat);
    EXPECT_EQ(0, m.character);
    // Eight events gave seven messages: two texts were merged into their key presses, and the
    // second of them added one message for its extra unit.
    EXPECT_FALSE(peekMessage(m));
}

TEST(PlatformWindowTest, ComposedTextWithoutAKeyArrivesAsCharacters)
{
    SDummyVideo video;
    if (!video.started)
        GTEST_SKIP() << getLastError();
    // An input method commits text with no key event of its own.
    pushText("\xe3\x81\x8b\xe3\x81\xaa"); // two kana
    // The accent is not merged with the letter before it: e and U+0301 arrive as two messages.
    pushText("e\xcc\x81");                     // e and a combining accent
    pushText("\xff");                            // broken: nothing

    // One text event gives a message for each UTF-16 unit, in order. The byte 0xFF never occurs in
    // valid UTF-8, so the third text adds nothing to this list.
    const std::uint16_t expected[] = {0x304B, 0x306A, u'e', 0x0301};
    for (std::uint16_t unit : expected)
    {
        SWindowMessage m;
        ASSERT_TRUE(peekMessage(m)) << unit;
        EXPECT_EQ(EWindowMessage::KeyDown, m.type);
        EXPECT_EQ(7u, m.windowId);
        EXPECT_EQ(0u, m.virtualKey);
        EXPECT_EQ(unit, m.character);
        EXPECT_FALSE(m.repeat);
    }
    SWindowMessage m;
    EXPECT_FALSE(peekMessage(m));
}

TEST(PlatformWindowTest, PointerWindowAndQuitMessages)
{
    SDummyVideo video;
    if (!video.started)
        GTEST_SKIP() << getLastError();
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = 3;
    // A position left of the window is negative and has to keep its sign in the message.
    event.motion.x = -12;
    event.motion.y = 40;
    SDL_PushEvent(&event);
    // SDL_Event is a union, so it is cleared before it is used for another kind of event;
    // otherwise bytes of the old one would show up as fields of the new one.
    event = SDL_Event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = 3;
    event.wheel.y = -1;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = 3;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 5;
    event.button.y = 6;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = 3;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);

    SWindowMessage m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::MouseMove, m.type);
    EXPECT_EQ(-12, m.x);
    EXPECT_EQ(40, m.y);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::MouseWheel, m.type);
    // One wheel step counts 120, and the sign is kept: -1 becomes -120.
    EXPECT_EQ(-120, m.wheelDelta);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::RightButtonDown, m.type);
    EXPECT_EQ(5, m.x);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::SysCommand, m.type);
    // Closing a window arrives as a command for the program to act on, not as Quit. The origin
    // tells it apart from a close asked for by a signal, and the signal number is 0 here.
    EXPECT_EQ(static_cast<std::uint32_t>(SC_CLOSE_COMMAND), m.command);
    ASSERT_NE(nullptr, m.origin);
    EXPECT_STREQ("window manager", m.origin);
    EXPECT_EQ(0, m.originSignal);
    // A single loss of focus gives two messages, Activate first and then ActivateApp.
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::Activate, m.type);
    EXPECT_FALSE(m.active);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::ActivateApp, m.type);
    EXPECT_FALSE(m.active);

    postQuitMessage();
    // waitMessage answers true for Quit as well, so a loop has to look at the type to end. The
    // message is delivered once; the next peek finds nothing.
    ASSERT_TRUE(waitMessage(m));
    EXPECT_EQ(EWindowMessage::Quit, m.type);
    EXPECT_FALSE(peekMessage(m));
}

TEST(PlatformWindowTest, WindowOnTheDummyDisplay)
{
    SDummyVideo video;
    if (!video.started)
        GTEST_SKIP() << getLastError();
    SWindowDescription description;
    description.title = "Caption \xc3\xa9";
    description.width = 300;
    description.height = 200;
    CWindow* window = CWindow::create(description);
    ASSERT_NE(nullptr, window);
    EXPECT_NE(0u, window->getId());
    EXPECT_NE(nullptr, window->getBackendWindow());
    EXPECT_EQ("Caption \xc3\xa9", window->getTitle());
    std::int32_t w = 0, h = 0;
    window->getClientSize(w, h);
    EXPECT_EQ(300, w);
    EXPECT_EQ(200, h);
    window->setMouseCapture(true);
    EXPECT_TRUE(window->hasMouseCapture());
    // destroy ends the window and its mouse capture, but the object can still be asked about its
    // state until it is deleted.
    window->destroy();
    EXPECT_TRUE(window->isDestroyed());
    EXPECT_FALSE(window->hasMouseCapture());
    delete window;
    EXPECT_FALSE(openUrl(""));
    EXPECT_FALSE(openUrl(nullptr));
}

TEST(PlatformWindowTest, DisplayEventsGiveTheDesktopMode)
{
    SDummyVideo video;
    if (!video.started)
        GTEST_SKIP() << getLastError();
    SDisplayMode desktop;
    // The pushed event names only a display and carries no size, so the mode in the message is
    // compared with the one asked for here.
    ASSERT_TRUE(getDesktopDisplayMode(desktop));
    SDL_Event event{};
    event.type = SDL_DISPLAYEVENT;
    event.display.display = 0;
    event.display.event = SDL_DISPLAYEVENT_CONNECTED;
    SDL_PushEvent(&event);

    SWindowMessage m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::DisplayChange, m.type);
    EXPECT_EQ(static_cast<std::int32_t>(desktop.width), m.width);
    EXPECT_EQ(static_cast<std::int32_t>(desktop.height), m.height);
    EXPECT_EQ(static_cast<std::int32_t>(desktop.bits), m.bits);
    EXPECT_GT(m.bits, 0);
}

TEST(PlatformWindowTest, TerminationSignalsBecomeCloseRequests)
{
    SDummyVideo video;
    if (!video.started)
        GTEST_SKIP() << getLastError();
    // Without a window: the program's quit.
    std::raise(SIGTERM);
    // raise returns only after the handler has run in this thread, so the message is there for the
    // first peek without waiting.
    SWindowMessage m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(EWindowMessage::Quit, m.type);
    EXPECT_EQ(0u, m.windowId);
    EXPECT_FALSE(peekMessage(m));

    // The handler went with the first signal; a new start puts it back.
    shutdownVideo();
    // The result goes back into the fixture: if this start fails, its destructor does not shut
    // video down a second time.
    video.started = initVideo();
    ASSERT_TRUE(video.started);
    SWindowDescription description;
    CWindow* window = CWindow::create(description);
    ASSERT_NE(nullptr, window);
    // Creating a window can queue events of its own. They are drained here, so that the next
    // message is the one the signal causes.
    while (peekMessage(m))
    {
    }
    // With a window: its close command, also for a waiting loop.
    std::raise(SIGINT);
    ASSERT_TRUE(waitMessage(m));
    EXPECT_EQ(EWindowMessage::SysCommand, m.type);
    EXPECT_EQ(static_cast<std::uint32_t>(SC_CLOSE_COMMAND), m.command);
    EXPECT_EQ(window->getId(), m.windowId);
    // The close says who asked: the signal and the process that sent it.
    ASSERT_NE(nullptr, m.origin);
    EXPECT_STREQ("signal", m.origin);
    EXPECT_EQ(SIGINT, m.originSignal);
    // raise sends the signal from this very process, so the sender is its own id.
    EXPECT_EQ(static_cast<std::int32_t>(getpid()), m.originProcess);
    delete window;
    // Signal actions belong to the whole process; the defaults are put back so that an interrupt
    // during a later test ends the program.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}
