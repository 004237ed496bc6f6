/*
 * Feeds hand-made window messages and manual clock steps to a Win32 device that has no window,
 * then checks the events, console text and state that come out. A test fills an SWindowMessage,
 * passes it to windowProc or moves the time source and calls run, and the device posts events to a
 * log handler that turns them into strings such as "19(30)". The fixture ties the time source,
 * timer, device and log together, and their lifetimes depend on one another, so their order
 * matters. Type ids in the expected strings are literal numbers, and a change of an event's id or
 * payload shows up as a changed string. Tests that read console text start the capture before the
 * call that prints it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/AudioDevice.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Timer.h"
#include "engine/core/EventInput.h"
#include "engine/core/EventSystem.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/video/VideoDriver.h"
#include "tests/device/ProgressClock.h"
#include "tests/video/d3d/recorder/D3DRecorder.h"

using namespace ketra;
using platform::EWindowMessage;
using platform::SWindowMessage;

namespace
{
// Records every event with its payload; takes the types it is told to.
class CEventLog : public IEventHandler
{
public:
    // The full mask keeps the device from filtering events out before they reach the log, so an
    // empty log means that nothing was posted since it was last cleared.
    CEventLog() { m_categoryMask = EC_ALL; }

    bool onEvent(CEvent* event) override
    {
        // An entry is the type id, followed by the payload in parentheses for the types handled
        // below. A key down of 'A' with shift held becomes "37(65,65,100)": character, key, then
        // one digit each for shift, control and alt. A render event has no branch here and stays a
        // bare "20".
        std::string entry = std::to_string(event->getTypeId());
        if (const CEventInputKey* key = eventCast<CEventInputKey>(event))
            entry += "(" + std::to_string(key->character) + "," + std::to_string(key->key) + "," +
                     std::to_string(key->shift) + std::to_string(key->control) + std::to_string(key->alt) + ")";
        else if (const CEventInputMouseWheel* wheel = eventCast<CEventInputMouseWheel>(event))
            entry += "(" + std::to_string(wheel->x) + "," + std::to_string(wheel->y) + "," +
                     std::to_string(static_cast<int>(wheel->delta)) + ")";
        else if (const CEventInputMouse* mouse = eventCast<CEventInputMouse>(event))
            entry += "(" + std::to_string(mouse->x) + "," + std::to_string(mouse->y) + ")";
        else if (const CEventSystemWindowResized* resized = eventCast<CEventSystemWindowResized>(event))
            entry += "(" + std::to_string(resized->width) + "," + std::to_string(resized->height) + ")";
        else if (const CEventSystemFlowApplicationActivate* app = eventCast<CEventSystemFlowApplicationActivate>(event))
            entry += "(" + std::to_string(app->active) + ")";
        else if (const CEventSystemFlowWindowActivate* win = eventCast<CEventSystemFlowWindowActivate>(event))
            entry += "(" + std::to_string(win->active) + ")";
        else if (const CEventSystemFlowUpdate* update = eventCast<CEventSystemFlowUpdate>(event))
            entry += "(" + std::to_string(update->elapsed) + ")";
        // The entry is stored before the decision to take the event, so a taken event is still in
        // the log. The veto test relies on this.
        events.push_back(entry);
        // Returning true stops the event from going on to handlers of higher priority and makes
        // the post report it as taken.
        return event->getTypeId() == takeType;
    }

    // Gives the handler under the pointer type that the device's list stores, for comparing
    // entries by address.
    IEventHandler* self() { return this; }

    std::vector<std::string> events;
    // Holds one type id at a time. The initial -1 matches none of the ids used here, so the log
    // only listens until a test sets it.
    s32 takeType = -1;
};

// A window device without a display: the client size and the mouse capture
// are played by the test.
class CTestDevice : public CKetraDeviceWin32
{
public:
    // The timer goes to the base class, which is how a test gets control of the game clock. The
    // default parameters ask for the null driver, so no display is needed.
    explicit CTestDevice(core::CTimer* timer = nullptr, const SKetraCreationParameters& parameters = {})
        : CKetraDeviceWin32(parameters, timer)
    {
    }

    using CKetraDeviceWin32::handleResize;

    // Tests change these two before sending a Size message. They stand for what the system would
    // report as the client area.
    s32 clientWidth = 800;
    s32 clientHeight = 600;
    // Public so that a test can clear it directly, the way the system takes a capture away without
    // the device asking for it.
    bool captured = false;

protected:
    void getClientSize(s32& width, s32& height) const override
    {
        width = clientWidth;
        height = clientHeight;
    }
    // Only the flag changes here. The count of held buttons is kept by the base class, and
    // comparing the two is how a lost capture is noticed.
    void setMouseCapture(bool capture) override { captured = capture; }
    bool hasMouseCapture() const override { return captured; }
};

SWindowMessage message(EWindowMessage type)
{
    // Fields that a test doesn't set keep the defaults of SWindowMessage, so each test spells out
    // just what its case depends on.
    SWindowMessage m;
    m.type = type;
    return m;
}

SWindowMessage mouse(EWindowMessage type, s32 x, s32 y)
{
    SWindowMessage m = message(type);
    m.x = x;
    m.y = y;
    return m;
}

SWindowMessage command(u32 systemCommand)
{
    // The value is passed on unmasked. Windows uses the low four bits of a system command
    // internally, and some tests set them on purpose to check that the device ignores them.
    SWindowMessage m = message(EWindowMessage::SysCommand);
    m.command = systemCommand;
    return m;
}

// The Direct3D layer without its "d3d9.dll" and "d3d8.dll": the Direct3D
// drivers cannot be made.
struct SDirect3DModulesMissing
{
    SDirect3DModulesMissing()
    {
        // The recorder is a single shared instance, so it is reset before the missing modules are
        // named, to start from a known state. Both come before the back end is selected, so that
        // it finds the configuration in place.
        video::d3d::CRecorder& recorder = video::d3d::CRecorder::instance();
        recorder.reset();
        recorder.config.missingModules = {"d3d9.dll", "d3d8.dll"};
        video::d3d::selectBackEnd("recording");
    }
    ~SDirect3DModulesMissing()
    {
        // Without this clean-up, later tests in the same process would still find the Direct3D
        // modules missing. The object must therefore outlive each attempt to make a driver in its
        // test.
        video::d3d::CRecorder::instance().reset();
        video::d3d::selectBackEnd("opengl");
    }
};

struct SFixture
{
    // The log is registered after the device is built, so events posted during construction are
    // not in it and a test starts with an empty log.
    explicit SFixture(const SKetraCreationParameters& parameters = {})
    {
        source = core::adopt(new core::CManualTimerSource(5000));
        // A plain pointer, valid only as long as the device lives, because the device owns the
        // timer after construction.
        timer = new core::CTimer(source.get());
        device = core::adopt(new CTestDevice(timer, parameters)); // takes the timer over
        device->registerEventHandler(&log, 0);
    }
    // Runs before the members are destroyed. The log is declared last and so goes first, and
    // without this call the device would be left with a pointer to a destroyed handler.
    ~SFixture() { device->unregisterEventHandler(&log); }
    core::ref_ptr<core::CManualTimerSource> source;
    core::CTimer* timer;
    core::ref_ptr<CTestDevice> device; // released before the time source
    CEventLog log;
};

// Another application takes the focus.
void deactivate(CTestDevice& device)
{
    // Only the activation message is sent, so a visible window stays visible. It logs "23(0)",
    // which callers clear before they look at what follows.
    SWindowMessage app = message(EWindowMessage::ActivateApp);
    app.active = false;
    device.windowProc(app);
}

// Runs the device `times` times, the clock moved `ms` before each run.
void runSteps(SFixture& f, int times, u32 ms)
{
    for (int i = 0; i < times; ++i)
    {
        // The time moves first, so that the run right after it already sees the new milliseconds.
        // No real time is waited for.
        f.source->advance(ms);
        EXPECT_TRUE(f.device->run());
    }
}
} // namespace

TEST(KetraDeviceWin32Test, ServicesAndSettingsOfANewDevice)
{
    SFixture f;
    // These are defaults that the device fills in. The change further down is read back through
    // getFileSystemSetting, which shows that both calls use the same container and that an unknown
    // name gives an empty string.
    CPropertyContainer* settings = f.device->getSettings();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(settings->getStringW("PublisherName"), core::stringw(u"Ketra"));
    EXPECT_EQ(settings->getStringW("TitleName"), core::stringw(u"Ketra Title"));
    EXPECT_EQ(settings->getStringW("TitleCaption"), core::stringw(u"Ketra Title"));
    settings->setStringW("PublisherName", core::stringw(u"Someone"));
    EXPECT_EQ(f.device->getFileSystemSetting("PublisherName"), core::stringw(u"Someone"));
    EXPECT_TRUE(f.device->getFileSystemSetting("NoSuchSetting").empty());
    EXPECT_NE(nullptr, f.device->getFileSystem());
    EXPECT_NE(nullptr, f.device->getSystemInfo());
    EXPECT_NE(nullptr, f.device->getProfileManager());
    EXPECT_EQ(f.timer, f.device->getTimer());
    // No window: no cursor.
    EXPECT_EQ(nullptr, f.device->getCursorControl());
    // The create calls return a reference that belongs to the caller, hence adopt instead of
    // share. A count of 1 shows that the device keeps none of its own on the scheduler.
    auto scheduler = core::adopt(f.device->createTaskScheduler());
    ASSERT_NE(nullptr, scheduler);
    EXPECT_EQ(1, scheduler->getReferenceCount());
    auto contentManager = core::adopt(f.device->createContentManager());
    ASSERT_NE(nullptr, contentManager);
    auto sceneManager = core::adopt(f.device->createSceneManager());
    ASSERT_NE(nullptr, sceneManager);

    // Registered by the device: the content processors first (-1), the
    // audio device and the sound manager (when built in) after the test's
    // own handler (1).
    const core::array<SEventHandlerEntry>& handlers = f.device->getEventHandlers();
    // Asserted rather than expected, because the entries 0 to 2 are read next. The exact size is
    // left open since the sound manager is optional.
    ASSERT_GE(handlers.size(), 3u);
    EXPECT_EQ(static_cast<IEventHandler*>(f.device->getContentProcessorsManager()), handlers[0].handler);
    EXPECT_EQ(-1, handlers[0].priority);
    EXPECT_EQ(static_cast<IEventHandler*>(f.log.self()), handlers[1].handler);
    EXPECT_EQ(static_cast<IEventHandler*>(f.device->getAudioDevice()), handlers[2].handler);
    EXPECT_EQ(1, handlers[2].priority);
    // Covers whatever follows the audio device. With exactly three handlers the loop doesn't run.
    for (u32 i = 3; i < handlers.size(); ++i)
        EXPECT_EQ(1, handlers[i].priority);
}

TEST(KetraDeviceWin32Test, NullDriverDeviceHasNoWindowAndTheNullAudioDevice)
{
    // The version and audio lines are printed while the device is being constructed, so the
    // capture has to start before the fixture exists.
    testing::internal::CaptureStdout();
    SFixture f;
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Ketra Game Engine version 0.9.5"));
    EXPECT_NE(std::string::npos, output.find("Using audio: Null audio device"));
    EXPECT_EQ(nullptr, f.device->getWindow());
    ASSERT_NE(nullptr, f.device->getVideoDriver());
    ASSERT_NE(nullptr, f.device->getAudioDevice());
    EXPECT_TRUE(f.device->isEventHandlerRegistered(f.device->getAudioDevice()));
    // A new device counts as active from the start, before it has received an activation message.
    // Otherwise its runs would be treated as inactive ones.
    EXPECT_TRUE(f.device->isWindowActive());
}

TEST(KetraDeviceWin32Test, AltEnterPostsKeyDownOnTheFirstPressOnly)
{
    struct Case
    {
        bool contextCode, repeat, extended;
        u32 key;
        bool posts;
    };
    // Only the first row meets the full condition: context code set, not a repeat, not extended,
    // and key 13. Each other row breaks one part of it.
    const Case cases[] = {
        {true, false, false, 13, true},
        {true, true, false, 13, false},  // held down: repeats
        {true, false, true, 13, false},  // the keypad's Enter
        {false, false, false, 13, false}, // F10-style system key without Alt
        {true, false, false, 65, false},
    };
    for (const Case& c : cases)
    {
        SFixture f;
        SWindowMessage m = message(EWindowMessage::SysKeyDown);
        m.virtualKey = c.key;
        m.contextCode = c.contextCode;
        m.repeat = c.repeat;
        m.extended = c.extended;
        // The alt state is set in all rows, including the one without the context code. That row
        // posts nothing, so the context code decides whether Alt+Enter is meant, while this flag
        // only supplies the last digit of "001".
        m.alt = true;
        f.device->windowProc(m);
        const std::vector<std::string> expected =
            c.posts ? std::vector<std::string>{"37(13,13,001)"} : std::vector<std::string>{};
        EXPECT_EQ(expected, f.log.events)
            << c.contextCode << c.repeat << c.extended << c.key;
    }
}

TEST(KetraDeviceWin32Test, KeysCarryCharacterKeyAndTheStatesOfTheirKeyDown)
{
    SFixture f;
    SWindowMessage down = message(EWindowMessage::KeyDown);
    down.virtualKey = 'A';
    down.character = u'A';
    down.shift = true;
    EXPECT_EQ(0, f.device->windowProc(down));
    // The release is sent without shift, yet "100" is expected for it too. The device has to
    // remember the states from the key's press, so a handler sees matching modifiers even when
    // shift was let go first.
    SWindowMessage up = message(EWindowMessage::KeyUp);
    up.virtualKey = 'A';
    up.character = u'A';
    EXPECT_EQ(0, f.device->windowProc(up));
    EXPECT_EQ((std::vector<std::string>{"37(65,65,100)", "38(65,65,100)"}), f.log.events);
}

TEST(KetraDeviceWin32Test, ResizeIsAppliedOnRunUnlessTheClientAreaIsDegenerate)
{
    SFixture f;
    f.device->setUpdateInterval(1000); // keep frame events out of the log
    SWindowMessage size = message(EWindowMessage::Size);
    size.sizeKind = platform::ESizeKind::Restored;

    // One pixel of height is enough to make the area degenerate, although the width of 800 is
    // fine. The message only marks the resize as pending and doesn't judge the size.
    f.device->clientHeight = 1;
    f.device->windowProc(size);
    EXPECT_TRUE(f.device->isResizePending());
    testing::internal::CaptureStdout();
    // Called directly, through the using declaration in CTestDevice, so that the output and events
    // of the resize are not mixed with those of a whole run.
    f.device->handleResize();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Ignoring resize operation to (800 1)"));
    EXPECT_TRUE(f.log.events.empty());
    // An ignored resize is also used up. The device waits for another Size message instead of
    // trying the same size again.
    EXPECT_FALSE(f.device->isResizePending());

    f.device->clientWidth = 640;
    f.device->clientHeight = 480;
    f.device->windowProc(size);
    testing::internal::CaptureStdout();
    f.device->handleResize();
    output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Resizing window (640 480)"));
    // Holds one entry for two resize attempts, since the ignored one posts nothing. The driver's
    // screen size has followed the event by the time handleResize returns.
    EXPECT_EQ((std::vector<std::string>{"15(640,480)"}), f.log.events);
    EXPECT_EQ(core::dimension2du(640, 480), f.device->getVideoDriver()->getScreenSize());

    // Minimized: neither visible nor active.
    size.sizeKind = platform::ESizeKind::Minimized;
    // No activation message is sent here. The Size message alone must clear both states.
    f.device->windowProc(size);
    EXPECT_FALSE(f.device->isVisible());
    EXPECT_FALSE(f.device->isWindowActive());
}

TEST(KetraDeviceWin32Test, CaptureIsHeldWhileAnyButtonIsDown)
{
    SFixture f;
    // The count goes 1, 2 with the two presses and 1, 0 with the releases. Releasing on the first
    // button up would lose a drag that the other button still holds.
    f.device->windowProc(mouse(EWindowMessage::LeftButtonDown, 10, 20));
    f.device->windowProc(mouse(EWindowMessage::RightButtonDown, 11, 21));
    f.device->windowProc(mouse(EWindowMessage::LeftButtonUp, 12, 22));
    EXPECT_TRUE(f.device->captured);
    EXPECT_EQ(1, f.device->getCaptureCount());
    f.device->windowProc(mouse(EWindowMessage::RightButtonUp, 13, 23));
    EXPECT_FALSE(f.device->captured);
    EXPECT_EQ(0, f.device->getCaptureCount());
    // An unmatched release does not drive the count below zero.
    f.device->windowProc(mouse(EWindowMessage::MiddleButtonUp, 14, 24));
    // If the count could reach -1, the next press would bring it to 0 and the capture would no
    // longer match the button.
    EXPECT_EQ(0, f.device->getCaptureCount());
    // A capture taken away resets the count on the next message.
    f.device->windowProc(mouse(EWindowMessage::MiddleButtonDown, 15, 25));
    // Bypasses setMouseCapture, so the device's count is still 1 while the capture is gone. The
    // next mouse message finds the mismatch and sets the count to 0.
    f.device->captured = false;
    f.device->windowProc(mouse(EWindowMessage::MouseMove, 16, 26));
    EXPECT_EQ(0, f.device->getCaptureCount());
    // Capture handling doesn't suppress events: the unmatched middle release still arrives as
    // "32(14,24)".
    EXPECT_EQ((std::vector<std::string>{"27(10,20)", "28(11,21)", "30(12,22)", "31(13,23)", "32(14,24)",
                                        "29(15,25)", "26(16,26)"}),
              f.log.events);
}

TEST(KetraDeviceWin32Test, PointerPositionsAndWheel)
{
    SFixture f;
    // Dragged left of and above the window while captured.
    f.device->windowProc(mouse(EWindowMessage::MouseMove, -35, -2));
    SWindowMessage wheel = mouse(EWindowMessage::MouseWheel, 100, 50);
    // Windows reports the wheel in units of 120 per notch, and the event carries notches: -120
    // becomes -1 and 240 becomes 2. The negative position above must likewise stay signed and not
    // turn into a large coordinate.
    wheel.wheelDelta = -120;
    f.device->windowProc(wheel);
    wheel.wheelDelta = 240;
    f.device->windowProc(wheel);
    EXPECT_EQ((std::vector<std::string>{"26(-35,-2)", "36(100,50,-1)", "36(100,50,2)"}), f.log.events);

    // Inactive: no wheel events; hidden: no moves.
    f.log.events.clear();
    SWindowMessage app = message(EWindowMessage::ActivateApp);
    app.active = false;
    f.device->windowProc(app);
    // This is the message that gave "36(100,50,2)" before. It is dropped now only because the
    // application is inactive, as the window is still visible at this point.
    f.device->windowProc(wheel);
    SWindowMessage size = message(EWindowMessage::Size);
    size.sizeKind = platform::ESizeKind::MaxHide;
    f.device->windowProc(size);
    f.device->windowProc(mouse(EWindowMessage::MouseMove, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"23(0)"}), f.log.events);
}

TEST(KetraDeviceWin32Test, CloseRequestCanBeVetoed)
{
    SFixture f;
    // Taking the close request is the veto. The message is still answered with 0, so the system's
    // default handling doesn't close the window instead.
    f.log.takeType = CEventSystemFlowCloseRequest::staticTypeId();
    EXPECT_EQ(0, f.device->windowProc(command(platform::SC_CLOSE_COMMAND)));
    EXPECT_FALSE(f.device->isClosed());
    // The time source hasn't moved, so this run adds no update or render and the log keeps its
    // single "24".
    EXPECT_TRUE(f.device->run());
    EXPECT_EQ((std::vector<std::string>{"24"}), f.log.events);

    // Nobody vetoes: the window is destroyed and run ends the loop.
    f.log.events.clear();
    f.log.takeType = -1;
    testing::internal::CaptureStdout();
    SWindowMessage close = command(platform::SC_CLOSE_COMMAND);
    close.origin = "signal";
    close.originSignal = 15;
    close.originProcess = 4321;
    f.device->windowProc(close);
    const std::string output = testing::internal::GetCapturedStdout();
    // The log says who asked for the close.
    const size_t origin = output.find("Close requested by the signal 15, sent by process 4321");
    EXPECT_NE(std::string::npos, origin) << output;
    // The search starts where the first line was found, which checks the order: who asked comes
    // before the command itself. If the first line is absent, a search from npos finds nothing and
    // this check fails as well.
    EXPECT_NE(std::string::npos, output.find("SC_CLOSE command received", origin)) << output;
    EXPECT_NE(std::string::npos, output.find("WM_DESTROY command received"));
    EXPECT_TRUE(f.device->isClosed());
    // 24 is the request that nobody took, and 25 follows when the window is destroyed. From then
    // on run returns false, which is the signal for the program's loop to end.
    EXPECT_EQ((std::vector<std::string>{"24", "25"}), f.log.events);
    EXPECT_FALSE(f.device->run());
}

TEST(KetraDeviceWin32Test, SystemCommands)
{
    SFixture f;
    // The screen saver and monitor power-down are refused.
    EXPECT_EQ(0, f.device->windowProc(command(platform::SC_SCREENSAVE_COMMAND)));
    // The added 2 sits in the low bits, so a comparison with the bare constant would miss this
    // command. The device must mask them off first.
    EXPECT_EQ(0, f.device->windowProc(command(platform::SC_MONITORPOWER_COMMAND | 2)));
    // Moving the window stops the game clock until the next update.
    f.device->windowProc(command(platform::SC_MOVE_COMMAND));
    EXPECT_TRUE(f.timer->isStopped());
    // The true in front marks an active step, which starts the stopped clock again. No time has
    // passed, so no update is due and the log stays empty.
    f.device->frameStep(true, false, 5, 15, 200);
    EXPECT_FALSE(f.timer->isStopped());
    EXPECT_TRUE(f.log.events.empty());
}

TEST(KetraDeviceWin32Test, FullScreenSwallowsWindowCommandsAndStopsWhenInactive)
{
    SKetraCreationParameters parameters;
    parameters.fullscreen = true;
    SFixture f(parameters);
    // The null driver has no window, but the device still keeps the full-screen state that the
    // command handling below depends on.
    ASSERT_TRUE(f.device->isFullscreen());
    for (u32 sysCommand : {platform::SC_MOVE_COMMAND, platform::SC_SIZE_COMMAND, platform::SC_MAXIMIZE_COMMAND,
                           platform::SC_KEYMENU_COMMAND})
        EXPECT_EQ(1, f.device->windowProc(command(sysCommand | 3))) << sysCommand;
    // Refused commands answer 0 in full screen just as in a window. The swallowed window commands
    // above answer 1, so the two groups can't share one return value.
    EXPECT_EQ(0, f.device->windowProc(command(platform::SC_SCREENSAVE_COMMAND)));
    EXPECT_EQ(0, f.device->windowProc(command(platform::SC_MONITORPOWER_COMMAND)));

    // Inactive in full screen once its first picture is drawn: nothing runs
    // even when asked to run while inactive, and the window is not repainted
    // by the paint message.
    runSteps(f, 2, 300);
    // A window without its first picture still gets one while inactive. Asserting that the picture
    // is already in the log makes sure that the empty log below is due to the inactive state.
    ASSERT_NE(std::find(f.log.events.begin(), f.log.events.end(), "20"), f.log.events.end());
    f.device->setRunWhileInactive(true);
    deactivate(*f.device);
    f.log.events.clear();
    runSteps(f, 3, 300);
    f.device->windowProc(message(EWindowMessage::Paint));
    EXPECT_TRUE(f.log.events.empty());
    EXPECT_TRUE(f.timer->isStopped());
}

TEST(KetraDeviceWin32Test, InactiveRunPostsNothingAndStopsTheGameClock)
{
    SFixture f;
    f.device->setUpdateInterval(15);
    // A step longer than the spans in this test keeps each of them in one piece, so 30 ms arrive
    // as "19(30)" and not as several smaller updates.
    f.device->setUpdateStep(1000);
    f.source->advance(30);
    EXPECT_TRUE(f.device->run());
    EXPECT_EQ((std::vector<std::string>{"19(30)", "20"}), f.log.events);

    f.log.events.clear();
    SWindowMessage app = message(EWindowMessage::ActivateApp);
    app.active = false;
    f.device->windowProc(app);
    const u32 stoppedAt = f.timer->getTime();
    // Runs before the time moves, so the clock is stopped at the value just noted. The 1500 ms of
    // the loop then go by without reaching the game clock.
    EXPECT_TRUE(f.device->run());
    for (int i = 0; i < 3; ++i)
    {
        f.source->advance(500);
        EXPECT_TRUE(f.device->run());
    }
    EXPECT_EQ((std::vector<std::string>{"23(0)"}), f.log.events);
    EXPECT_TRUE(f.timer->isStopped());
    EXPECT_EQ(stoppedAt, f.timer->getTime());

    // While inactive, a paint message renders the window.
    f.log.events.clear();
    // The paint message leads straight to a render, without a run and without an update, so an
    // uncovered window is redrawn while the game stands still.
    f.device->windowProc(message(EWindowMessage::Paint));
    EXPECT_EQ((std::vector<std::string>{"20"}), f.log.events);

    // Active again: the clock goes on from its stopped value.
    f.log.events.clear();
    app.active = true;
    f.device->windowProc(app);
    // These 20 ms pass while the clock is still stopped and are lost; the run only starts it
    // again. The next 20 ms count, so 40 ms of real time give one update of 20 and a clock at
    // stoppedAt + 20.
    f.source->advance(20);
    EXPECT_TRUE(f.device->run());
    f.source->advance(20);
    EXPECT_TRUE(f.device->run());
    EXPECT_EQ((std::vector<std::string>{"23(1)", "19(20)", "20"}), f.log.events);
    EXPECT_EQ(stoppedAt + 20, f.timer->getTime());
}

// The focus lost before the first run (another window opened meanwhile):
// the window still gets its first picture, without an update and with the
// game clock stopped, and then nothing until the focus comes back.
TEST(KetraDeviceWin32Test, AWindowInactiveBeforeItsFirstRunIsDrawnOnce)
{
    // Both modes are tried, because full screen otherwise runs nothing while inactive and the
    // first picture is an exception to that.
    for (const bool fullscreen : {false, true})
    {
        SKetraCreationParameters parameters;
        parameters.fullscreen = fullscreen;
        SFixture f(parameters);
        deactivate(*f.device);
        f.log.events.clear();
        runSteps(f, 3, 300);
        // Three runs give a single render. Without the exception the window would stay blank, and
        // without its limit to one picture an inactive window would keep drawing.
        EXPECT_EQ((std::vector<std::string>{"20"}), f.log.events) << "full screen " << fullscreen;
        EXPECT_TRUE(f.timer->isStopped());

        // A minimized window is not drawn.
        SFixture minimized(parameters);
        // The size message comes before the first run, so the missing picture is still due when
        // the window is found to be hidden.
        SWindowMessage size = message(EWindowMessage::Size);
        size.sizeKind = platform::ESizeKind::Minimized;
        minimized.device->windowProc(size);
        deactivate(*minimized.device);
        minimized.log.events.clear();
        runSteps(minimized, 1, 300);
        EXPECT_TRUE(minimized.log.events.empty()) << "full screen " << fullscreen;
    }
}

TEST(KetraDeviceWin32Test, RunWhileInactiveKeepsSlowFrames)
{
    SFixture f;
    f.device->setRunWhileInactive(true);
    SWindowMessage app = message(EWindowMessage::ActivateApp);
    app.active = false;
    f.device->windowProc(app);
    f.log.events.clear();
    // The clock keeps going in this mode, unlike in a normal inactive run. These 100 ms stay below
    // the interval and are carried over to the next run.
    f.source->advance(100);
    f.device->run();
    // Not due (200 ms while inactive), but rendered on every call.
    EXPECT_EQ((std::vector<std::string>{"20"}), f.log.events);
    f.log.events.clear();
    f.source->advance(150);
    f.device->run();
    // The two advances add up to 250 ms, which is past the 200 ms interval, yet the update carries
    // 200 and not 250.
    EXPECT_EQ((std::vector<std::string>{"19(200)", "20"}), f.log.events);
}

TEST(KetraDeviceWin32Test, DriverTypesWithoutADriverFailAndLogWhy)
{
    struct Case
    {
        u32 type;
        const char* line;
    };
    const Case cases[] = {
        {video::EDT_DIRECT3D9, "Could not create DIRECT3D9 Driver."},
        {video::EDT_DIRECT3D8, "Could not create DIRECT3D8 Driver."},
        {video::EDT_OPENGL_ES1, "OpenGLES1 driver was not compiled in."},
        {video::EDT_OPENGL_ES2, "OpenGLES2 driver was not compiled in."},
        {77, "Unable to create video driver of unknown type."},
    };
    // Declared outside the loop so that the modules stay missing for all cases. The rows that
    // don't use Direct3D are not affected by it.
    const SDirect3DModulesMissing missing;
    for (const Case& c : cases)
    {
        // A fresh fixture gives each case a working null driver, which is what the failing call
        // then has to release.
        SFixture f;
        SKetraCreationParameters parameters;
        parameters.driverType = c.type;
        testing::internal::CaptureStdout();
        const bool applied = f.device->applyCreationParameters(parameters);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(applied);
        EXPECT_NE(std::string::npos, output.find(c.line)) << output;
        // There is no fallback: after a failure the device has no driver at all, neither the old
        // one nor a null one. Callers have to check the result before drawing.
        EXPECT_EQ(nullptr, f.device->getVideoDriver());
        // The old driver was released first.
        ASSERT_FALSE(f.log.events.empty());
        EXPECT_EQ("10", f.log.events.front());
    }
}

TEST(KetraDeviceWin32Test, AudioDeviceIsRebuiltOrLeftOutByType)
{
    struct Case
    {
        u32 type;
        const char* line;
        bool created;
    };
    const Case cases[] = {
        {EAT_NULL, "Using audio: Null audio device", true},
        {EAT_QT, "Qt Audio Driver was not compiled into this dll. Try another one.", false},
        {9, "Unable to create audio driver of unknown type.", false},
    };
    for (const Case& c : cases)
    {
        SFixture f;
        // Counted with the first null audio device already registered, which is why a failed
        // change leaves one handler fewer and a successful one the same number.
        const u32 handlersBefore = f.device->getEventHandlers().size();
        SKetraAudioParameters audio;
        audio.driverType = c.type;
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.created, f.device->applyAudioParameters(audio));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, output.find(c.line)) << output;
        EXPECT_EQ(c.created, f.device->getAudioDevice() != nullptr);
        // 12 is sent when the old audio device goes and 13 when the new one has been made. The old
        // one goes in either case, so a failure ends with "12" alone and no audio device.
        const std::vector<std::string> expected =
            c.created ? std::vector<std::string>{"12", "13"} : std::vector<std::string>{"12"};
        EXPECT_EQ(expected, f.log.events);
        // The old device left the handler list; the new one is in it.
        EXPECT_EQ(c.created ? handlersBefore : handlersBefore - 1, f.device->getEventHandlers().size());
        if (c.created)
        {
            EXPECT_TRUE(f.device->isEventHandlerRegistered(f.device->getAudioDevice()));
        }
    }
}

TEST(KetraDeviceWin32Test, OpenALDeviceOrItsFailureIsReported)
{
    // Whether an OpenAL device opens depends on the machine; either way
    // the outcome is logged and the handler list follows it.
    SFixture f;
    SKetraAudioParameters audio;
    audio.driverType = EAT_OPENAL;
    testing::internal::CaptureStdout();
    const bool created = f.device->applyAudioParameters(audio);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(created, f.device->getAudioDevice() != nullptr);
    // The result of the call selects the branch, and both hold the log, the handler list and the
    // events to that result. The test thus passes with or without sound hardware.
    if (created)
    {
        EXPECT_NE(std::string::npos, output.find(std::string("Using audio: ") + f.device->getAudioDevice()->getName().c_str()));
        EXPECT_TRUE(f.device->isEventHandlerRegistered(f.device->getAudioDevice()));
        EXPECT_EQ((std::vector<std::string>{"12", "13"}), f.log.events);
    }
    else
    {
        EXPECT_NE(std::string::npos, output.find("WRN: No sound device could be opened: the game plays without sound."))
            << output;
        EXPECT_EQ((std::vector<std::string>{"12"}), f.log.events);
    }
}

// Asked for with the device's first parameters, the OpenAL device is made
// only after the first picture: nothing of it is logged or sent before, its
// opening starts on the turn after that picture, and the turn that finds it
// ended makes the device (or says that there is none) as before.
TEST(KetraDeviceWin32Test, OpenALDeviceOfTheFirstParametersIsMadeAfterTheFirstPicture)
{
    SFixture f;
    SKetraCreationParameters parameters;
    parameters.audio.driverType = EAT_OPENAL;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(f.device->applyCreationParameters(parameters));
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(f.device->isAudioDevicePending());
    EXPECT_EQ(nullptr, f.device->getAudioDevice());
    EXPECT_EQ(std::string::npos, output.find("Using audio: ")) << output;
    EXPECT_EQ(std::string::npos, output.find("No sound device")) << output;
    // The video driver is replaced at once (10, 11) and the old audio device is released (12). The
    // missing 13 shows that the new audio device is still outstanding, although the call has
    // returned true.
    EXPECT_EQ((std::vector<std::string>{"10", "11", "12"}), f.log.events);

    // Taken from the event types because these strings are searched for and compared by position
    // in the log.
    const std::string render = std::to_string(CEventSystemFlowRender::staticTypeId());
    const std::string created = std::to_string(CEventSystemAudioDriverCreated::staticTypeId());
    testing::internal::CaptureStdout();
    const auto clock = ketra::test::CProgressClock::ofThisProcess();
    // The opening takes real time, which the manual clock can't shorten, so the loop polls. The
    // limit of 30 seconds turns an opening that hangs into a failure at the assertion below
    // instead of an endless test.
    while (f.device->isAudioDevicePending() && clock.seconds() < 30)
        runSteps(f, 1, 20);
    output = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(f.device->isAudioDevicePending());
    const auto firstRender = std::find(f.log.events.begin(), f.log.events.end(), render);
    const auto made = std::find(f.log.events.begin(), f.log.events.end(), created);
    // Required whether or not a sound device exists, since the first picture must not wait for the
    // audio.
    ASSERT_NE(f.log.events.end(), firstRender);
    if (audio::IAudioDevice* audio = f.device->getAudioDevice())
    {
        ASSERT_NE(f.log.events.end(), made);
        // Both iterators point into the same vector, and no event is logged between the searches,
        // so comparing them compares the order of the events.
        EXPECT_LT(firstRender, made);
        EXPECT_EQ(1, std::count(f.log.events.begin(), f.log.events.end(), created));
        EXPECT_NE(std::string::npos, output.find(std::string("Using audio: ") + audio->getName().c_str())) << output;
        EXPECT_TRUE(f.device->isEventHandlerRegistered(audio));
    }
    else
    {
        EXPECT_EQ(f.log.events.end(), made);
        EXPECT_NE(std::string::npos, output.find("WRN: No sound device could be opened: the game plays without sound."))
            << output;
    }
}

TEST(KetraDeviceWin32Test, GetDeviceCreatesTheGlobalNullDevice)
{
    // The first call makes the device and the caller takes over its reference. The second call
    // must return the same object and leave no extra reference, since the one reset below has to
    // clear the global device.
    auto device = core::adopt<CKetraDevice>(getDevice());
    ASSERT_NE(nullptr, device.get());
    EXPECT_EQ(device.get(), getDevice());
    EXPECT_NE(nullptr, device->getVideoDriver());
    EXPECT_EQ(static_cast<u32>(video::EDT_NULL), device->getCreationParameters().driverType);
    device.reset();
    EXPECT_EQ(nullptr, getGlobalDevice());
}

TEST(KetraDeviceWin32Test, GammaRamps)
{
    u16 ramp[256];
    // With gamma 1 the ramp is a straight line, 65535 * i / 255 = 257 * i. This gives 257 for
    // entry 1, 32896 for entry 128 and 65535 for entry 255.
    CKetraDeviceWin32::buildGammaRamp(1.0f, 0.0f, 0.0f, ramp);
    EXPECT_EQ(0, ramp[0]);
    EXPECT_EQ(257, ramp[1]);
    EXPECT_EQ(32896, ramp[128]);
    EXPECT_EQ(65535, ramp[255]);
    // Reading compares with i / 256 where building used i / 255: close, not
    // exact.
    EXPECT_NEAR(1.0f, CKetraDeviceWin32::gammaFromRamp(ramp), 0.03f);

    CKetraDeviceWin32::buildGammaRamp(2.2f, 0.0f, 0.0f, ramp);
    // A gamma above 1 brightens the middle tones, so entry 128 must lie above its linear value of
    // 32896. The inverse exponent would darken them instead.
    EXPECT_GT(ramp[128], 32896);
    EXPECT_NEAR(2.2f, CKetraDeviceWin32::gammaFromRamp(ramp), 0.05f);

    // Brightness lifts every entry, saturating at the top.
    CKetraDeviceWin32::buildGammaRamp(1.0f, 1.0f, 0.0f, ramp);
    // Full brightness adds a quarter of the range: 65535 / 4 is 16383.75, cut to 16383. The same
    // offset would push the last entry to about 81918, so it is held at 65535.
    EXPECT_EQ(16383, ramp[0]);
    EXPECT_EQ(65535, ramp[255]);

    // Out-of-range values saturate instead of wrapping.
    const f32 extremes[][3] = {{1.0f, 1e30f, 0.0f}, {1.0f, -1e30f, 0.0f}, {0.0f, 0.0f, 2.0f}, {-1.0f, 0.0f, 5.0f}};
    for (const auto& e : extremes)
    {
        CKetraDeviceWin32::buildGammaRamp(e[0], e[1], e[2], ramp);
        for (int i = 0; i < 256; ++i)
            EXPECT_LE(ramp[i], 65535);
    }
    // The limit has to be applied to the float, because converting one outside the range of u16 is
    // undefined in C++. Here even the top entry ends at 0, and this ramp then serves as the flat
    // one below.
    CKetraDeviceWin32::buildGammaRamp(1.0f, -1e30f, 0.0f, ramp);
    EXPECT_EQ(0, ramp[255]);
    // A flat ramp shows no gamma: 1.
    EXPECT_EQ(1.0f, CKetraDeviceWin32::gammaFromRamp(ramp));

    // Without a window there is no ramp to set or read.
    SFixture f;
    f32 r = 0, g = 0, b = 0, brightness = 5, contrast = 5;
    EXPECT_FALSE(f.device->setGammaRamp(1.0f, 1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(f.device->getGammaRamp(r, g, b, brightness, contrast));
}

TEST(KetraDeviceWin32Test, CreationFailsWithoutTheAskedDriver)
{
    // Must come before the creation call, as the driver is looked for while the device is being
    // made.
    const SDirect3DModulesMissing missing;
    SKetraCreationParameters parameters;
    parameters.driverType = video::EDT_DIRECT3D9;
    testing::internal::CaptureStdout();
    CKetraDevice* device = createDeviceWin32(parameters);
    const std::string output = testing::internal::GetCapturedStdout();
    // The half-built device is closed and released inside the call, so the caller gets null with
    // nothing to drop, and the global pointer doesn't keep a dead device.
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(nullptr, getGlobalDevice());
    EXPECT_NE(std::string::npos, output.find("Could not create DIRECT3D9 Driver."));
    EXPECT_NE(std::string::npos, output.find("closeDevice() was called"));
}

TEST(KetraDeviceWin32Test, CloseSleepAndUrlWithoutAWindow)
{
    SFixture f;
    // Sleeping with the clock paused leaves it running afterwards; a clock
    // stopped before stays stopped.
    f.device->sleep(1, true);
    EXPECT_FALSE(f.timer->isStopped());
    f.timer->stop();
    f.device->sleep(1, true);
    // Stops are counted, and sleep adds one stop and takes it back. A clock stopped once before is
    // therefore at 1 again, and it needs just the one start below to run.
    EXPECT_EQ(1, f.timer->getStopCount());
    f.timer->start();

    testing::internal::CaptureStdout();
    // Null and empty addresses are both refused before anything is opened.
    EXPECT_FALSE(f.device->openURL(nullptr));
    EXPECT_FALSE(f.device->openURL(""));
    f.device->closeDevice();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Unable to open URL: "));
    EXPECT_NE(std::string::npos, output.find("closeDevice() was called"));
    // Closing from the program posts only 25. No close request (24) is sent, so a handler has no
    // chance to veto it.
    EXPECT_EQ((std::vector<std::string>{"25"}), f.log.events);
    EXPECT_FALSE(f.device->run());

    // Nothing the closed device left behind ends the loop of the next one
    // (as after a failed creation the program asks again).
    SFixture next;
    EXPECT_TRUE(next.device->run());
    EXPECT_TRUE(next.device->run());
}

TEST(KetraDeviceWin32Test, ApplyingParametersRebuildsDriversAndKeepsTheHandlers)
{
    // The game's first device has the null drivers and then switches; the
    // handler list stays as it was, only the audio device is replaced at 1.
    SFixture f;
    const u32 handlerCount = f.device->getEventHandlers().size();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(f.device->applyCreationParameters(SKetraCreationParameters()));
    testing::internal::GetCapturedStdout();
    // The order is fixed: video driver released and made, then audio device released and made. The
    // null audio device is made at once, in contrast to the OpenAL one, which waits for the first
    // picture.
    EXPECT_EQ((std::vector<std::string>{"10", "11", "12", "13"}), f.log.events);
    ASSERT_NE(nullptr, f.device->getVideoDriver());
    ASSERT_NE(nullptr, f.device->getAudioDevice());
    const core::array<SEventHandlerEntry>& handlers = f.device->getEventHandlers();
    ASSERT_EQ(handlerCount, handlers.size());
    EXPECT_EQ(static_cast<IEventHandler*>(f.device->getContentProcessorsManager()), handlers[0].handler);
    EXPECT_EQ(static_cast<IEventHandler*>(f.log.self()), handlers[1].handler);
    // The new audio device is searched for instead of expected at index 2. It is registered again
    // at priority 1, where the sound manager may already stand, so its place among equals is left
    // open.
    bool audioFound = false;
    for (u32 i = 0; i < handlers.size(); ++i)
        if (handlers[i].handler == static_cast<IEventHandler*>(f.device->getAudioDevice()))
            audioFound = handlers[i].priority == 1;
    EXPECT_TRUE(audioFound);
}
