#pragma once

// What the player-like tests share: the real program started on the built
// data in a home folder of the test's, an X server of the test's own, a
// player saved beforehand, and screenshots taken until one shows what the
// test waits for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/device/ProgressClock.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/player/ScreenProbe.h"

namespace game::test
{
// The pictures the game draws a second under the tests (NIMBARA_FRAMES_PER_SECOND):
// it draws in software there, where a picture costs some 40 ms of a
// processor even while nothing on the screen moves, and the tests look at
// a picture every 200 ms; what a screen shows for a moment (a card, a
// tooltip, a cartoon's picture) stays for many of them.
constexpr int kFramesPerSecond = 5;

bool haveTool(const char* name);
std::string readTextFile(const std::filesystem::path& path);
// The players' save file the game keeps under `home`; empty when there is none.
std::filesystem::path savedPlayersFile(const std::filesystem::path& home);
// The picture of the start's logos that a click cut short, as the game's
// output names it; empty when none was.
std::string logoCutShort(const std::filesystem::path& output);

// The clock of the waits' limits (see the header it comes from).
using CProgressClock = ketra::test::CProgressClock;

// The game program in its working folder, with its player data in `home`.
// The program runs in a folder of its own under `home` that holds what the
// working folder holds (as links), so that what it writes there, its log
// "LOGGER.txt" above all, is its own: the games of tests running side by
// side share one data folder, and one game's log would otherwise show the
// lines of another (its close at its test's end among them).
class CGameProcess
{
public:
    struct SOptions
    {
        std::filesystem::path program;
        std::filesystem::path workingFolder;
        std::filesystem::path home;
        std::vector<std::string> arguments;
        // Where what it prints goes, when set; what it says on standard
        // error, when set.
        std::filesystem::path output;
        std::filesystem::path errors;
        // The system's OpenGL driver keeps a little memory that the leak
        // checker reports without a name; tests of whole walks on it may
        // leave the leak check to the in-process tests.
        bool checkLeaks = true;
    };

    explicit CGameProcess(const SOptions& options);
    ~CGameProcess();
    CGameProcess(const CGameProcess&) = delete;
    CGameProcess& operator=(const CGameProcess&) = delete;

    bool running();
    // The process id while it runs, 0 after.
    int pid() const { return m_pid > 0 ? m_pid : 0; }
    // The folder the program runs in, where its log is.
    const std::filesystem::path& folder() const { return m_folder; }
    // Waits for the program to end by itself: its exit status, or -1 when it
    // still runs after the given seconds of progress (or ended by a signal).
    int waitForExit(int seconds);
    // A close request, then the end: its exit status (-1 when killed after
    // 20 s or ended by a signal).
    int stop();
    // Holds the program still where it stands, as a busy machine may (false
    // when it has ended), until `resume`: what the screen shows stays, and
    // input made meanwhile waits for it.
    bool hold();
    void resume();

private:
    int m_pid = -1;
    std::filesystem::path m_folder;
};

// An X server of the test's own (1366x768x24), so that the windows of other
// tests neither cover the game nor take its focus.  The server picks a free
// display number itself and names it on a pipe; DISPLAY is set to it.
class COwnDisplay
{
public:
    COwnDisplay() = default;
    ~COwnDisplay();
    COwnDisplay(const COwnDisplay&) = delete;
    COwnDisplay& operator=(const COwnDisplay&) = delete;

    bool start();
    bool running() const { return m_pid > 0; }

private:
    int m_pid = -1;
};

// A player saved by the game itself (on the null driver) into home/user, so
// that the menu opens without the player scenes over it; with `cartoonSeen`
// "Play" leads straight to the map.
void savePlayer(const std::filesystem::path& data, const std::filesystem::path& home, const std::string& makerName,
                const char16_t* name = u"Robin", bool cartoonSeen = false);

// Runs xdotool with the words of `arguments` (split at spaces, no shell in
// between); its exit status, -1 when it could not run or ended by a signal.
int runXdotool(const std::string& arguments);

// The base of a player-like test: skips without a display, the X tools or
// the built data; keeps the program, its display and the screenshots.
template <class Base = ::testing::Test>
class TPlayerTest : public Base
{
protected:
    using Clock = std::chrono::steady_clock;

    // `shots`: the folder under the current one the pictures go to; emptied
    // first when `clearShots` (only for a folder no other test writes to:
    // the tests run at once).
    void setUpPlayer(const std::string& shots, bool clearShots = false)
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (!haveTool("xdotool") || !haveTool("Xvfb"))
            GTEST_SKIP() << "needs Xvfb and xdotool";
        m_data = builtDataDir();
        if (m_data.empty())
            GTEST_SKIP() << "no built game data";
        m_shots = std::filesystem::current_path() / shots;
        if (clearShots)
            std::filesystem::remove_all(m_shots);
        std::filesystem::create_directories(m_shots);
        ASSERT_TRUE(m_display.start()) << "no X server of the test's own";
    }

    void TearDown() override { m_game.reset(); }

    // Starts the program on the built data.
    void startGame(const std::filesystem::path& home, std::vector<std::string> arguments = {},
                   const std::filesystem::path& output = {}, bool checkLeaks = true)
    {
        CGameProcess::SOptions options;
        options.program = NIMBARA_GAME_EXE;
        options.workingFolder = m_data;
        options.home = home;
        options.arguments = std::move(arguments);
        options.output = output;
        options.checkLeaks = checkLeaks;
        options.errors = m_errors;
        m_game = std::make_unique<CGameProcess>(options);
    }

    // Screenshots until one passes the condition (answered), or an invalid
    // picture after the given seconds of progress (see CProgressClock) or
    // when the program has ended; `each` sees every picture.
    SScreenShot waitFor(const std::function<bool(const SScreenShot&)>& condition, int seconds = 90,
                        const std::function<void(const SScreenShot&)>& each = nullptr)
    {
        const CProgressClock clock(m_game ? m_game->pid() : 0);
        // Two pictures take turns: the newest is m_last, the other (kept
        // from wait to wait, so that a wait makes no new one unless the
        // caller still holds the picture it shows) is read into next.  The
        // picture answered shares its pixels with m_last.
        SScreenShot& shot = m_spare;
        // The focus is looked at as the wait begins (after a click, a start)
        // and then once a second: each look is a connection of its own to
        // the display and a walk through its windows.
        Clock::time_point focusLooked;
        bool focusSeen = false;
        while (clock.seconds() < seconds)
        {
            if (!focusSeen || Clock::now() - focusLooked >= std::chrono::seconds(1))
            {
                keepFocus();
                focusLooked = Clock::now();
                focusSeen = true;
            }
            if (shot.retake())
            {
                std::swap(m_last, shot);
                if (each)
                    each(m_last);
                if (condition(m_last))
                    return m_last;
            }
            if (m_game && !m_game->running())
                break;
            pause();
        }
        return {};
    }

    void save(const SScreenShot& shot, const std::string& name)
    {
        EXPECT_TRUE(shot.savePng((m_shots / name).string())) << name;
    }

    // Saves the picture, or the last one seen (as "missing-" + name) when it
    // is invalid; whether it was valid.
    bool seen(const SScreenShot& shot, const std::string& name)
    {
        const SScreenShot& keep = shot.valid() ? shot : m_last;
        save(keep, (shot.valid() ? "" : "missing-") + name);
        return shot.valid();
    }

    // When a click that was lost is made again: as long as the screen it was
    // made on shows, or only until another screen has shown once.
    enum class ERetry
    {
        WHILE_SHOWN,
        UNTIL_LEFT,
    };

    // Clicks a point of the screen shown (`shown`) and waits for the next
    // one (an invalid picture when it never came); a click lost while the
    // screen still takes no input (it fades in on a busy machine) is made
    // again after a while, as `retry` says.
    SScreenShot clickUntil(int x, int y, const std::function<bool(const SScreenShot&)>& shown,
                           const std::function<bool(const SScreenShot&)>& next, int seconds,
                           ERetry retry = ERetry::WHILE_SHOWN)
    {
        auto last = std::chrono::steady_clock::now();
        bool left = false;
        click(x, y);
        return waitFor(next, seconds, [&](const SScreenShot& s) {
            left = left || !shown(s);
            const bool again = retry == ERetry::UNTIL_LEFT ? !left : shown(s);
            if (again && !next(s) && std::chrono::steady_clock::now() - last > std::chrono::seconds(3))
            {
                last = std::chrono::steady_clock::now();
                click(x, y);
            }
        });
    }

    // A button (or any node) of a scene file of the data the game runs on,
    // found by its path of node names, where the screen shows it.
    SNodeBox nodeOnScreen(const std::string& sceneFile, const std::string& path) const
    {
        const SNodeBox box = nodePathBox(m_data / "assets" / "scenes" / sceneFile, path);
        EXPECT_TRUE(box.found) << sceneFile << ": " << path;
        return box;
    }
    // Clicks the middle of a node found by its path, as a person does.
    void clickNode(const std::string& sceneFile, const std::string& path)
    {
        const SNodeBox box = nodeOnScreen(sceneFile, path);
        click(box.centreX(), box.centreY());
    }

    // The X server runs no window manager: the game's window gets the
    // keyboard focus from the test (the game pauses without it), only when
    // another window has it (setting it again would make it lose and
    // regain it).
    static void keepFocus();
    // Only fixed words and numbers go into the command, separated by spaces.
    static void xdotool(const std::string& arguments) { EXPECT_EQ(runXdotool(arguments), 0) << arguments; }
    // The pointer onto a window point, then a rest there, as a hand rests
    // before it presses (or while its owner reads a tooltip).
    static void pointAt(int x, int y, int restMs = 350)
    {
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(restMs));
    }
    // A click as a person makes it: onto the point, a rest, the button down
    // and up without a move; then the pointer out of the way.
    static void click(int x, int y)
    {
        pointAt(x, y);
        xdotool("click 1 mousemove 10 760");
    }

    std::filesystem::path m_data;
    std::filesystem::path m_shots;
    // Where the next program started puts its standard error (unset: the
    // test's own).
    std::filesystem::path m_errors;
    COwnDisplay m_display;
    // After the display: the program ends before its display.
    std::unique_ptr<CGameProcess> m_game;
    SScreenShot m_last;
    SScreenShot m_spare;

private:
    static void pause();
};

void keepGameFocus();
void pauseBetweenShots();

// A video driver a player-like test is run on: the command-line word that
// asks for it ("" for the default, OpenGL) and the tag naming its case and
// its pictures.
struct SVideoDriverCase
{
    const char* word;
    const char* tag;
};

inline void PrintTo(const SVideoDriverCase& driver, std::ostream* out)
{
    *out << driver.tag;
}

// The game's command line for the driver.
inline std::vector<std::string> driverArguments(const SVideoDriverCase& driver)
{
    return *driver.word ? std::vector<std::string>{driver.word} : std::vector<std::string>{};
}

// OpenGL and Direct3D 9, named by their tags.
inline auto openGLAndDirect3D9()
{
    return ::testing::Values(SVideoDriverCase{"", "opengl"}, SVideoDriverCase{"--video-driver=direct3d9", "d3d9"});
}

inline std::string driverCaseName(const ::testing::TestParamInfo<SVideoDriverCase>& info)
{
    return info.param.tag;
}

template <class Base>
void TPlayerTest<Base>::keepFocus()
{
    keepGameFocus();
}

template <class Base>
void TPlayerTest<Base>::pause()
{
    pauseBetweenShots();
}
} // namespace game::test
