// The real program on the built data, on an X display of the test's own:
// the sample level is played by clicks from the map to its end, the results
// come up, and the map then shows the next level open.  Watched through
// screenshots probed at known pixels (saved in player_shots/).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/String.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/player/ScreenProbe.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The game program in a working folder, with its player data in `home`.
class CLevelGameProcess
{
public:
    CLevelGameProcess(const fs::path& program, const fs::path& workingFolder, const fs::path& home)
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            if (chdir(workingFolder.c_str()) != 0)
                _exit(127);
            setenv("KETRA_USER_DATA_HOME", (home / "user").c_str(), 1);
            setenv("KETRA_SHARED_DATA_HOME", (home / "shared").c_str(), 1);
            setenv("KETRA_LOCK_DIR", home.c_str(), 1);
            setenv("KETRA_CRASH_NO_ASK", "1", 1);
            setenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0", 1);
            // The system's OpenGL driver keeps a little memory the leak
            // checker reports without a name; the game's own leaks are
            // checked by the in-process tests.
            const char* asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS",
                   (std::string("intercept_tls_get_addr=0:") + (asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~CLevelGameProcess()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0)
        {
            if (Clock::now() > deadline)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    bool running()
    {
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid > 0;
    }

private:
    pid_t m_pid = -1;
};

class PlayerLevelEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (!haveTool("xwd") || !haveTool("xdotool") || !haveTool("Xvfb"))
            GTEST_SKIP() << "needs Xvfb, xwd and xdotool";
        m_data = builtDataDir();
        if (m_data.empty())
            GTEST_SKIP() << "no built game data";
        m_shots = fs::current_path() / "player_shots";
        fs::create_directories(m_shots);
        startOwnDisplay();
        ASSERT_GT(m_xvfb, 0) << "no X server of the test's own";
    }

    void TearDown() override
    {
        m_game.reset();
        if (m_xvfb > 0)
        {
            kill(m_xvfb, SIGTERM);
            waitpid(m_xvfb, nullptr, 0);
        }
    }

    // An X server that picks a free display itself and names it on a pipe.
    void startOwnDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_xvfb = fork();
        if (m_xvfb == 0)
        {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1366x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (m_xvfb > 0 && Clock::now() < deadline)
        {
            pollfd pfd{fds[0], POLLIN, 0};
            if (poll(&pfd, 1, 200) <= 0)
                continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
        {
            if (m_xvfb > 0)
            {
                kill(m_xvfb, SIGTERM);
                waitpid(m_xvfb, nullptr, 0);
            }
            m_xvfb = -1;
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    // A player saved beforehand who has seen the cartoon, so that "Play"
    // leads straight to the map.
    void savePlayer(const fs::path& home)
    {
        CGameDriver::SOptions options;
        options.dataDir = m_data;
        options.name = "level-end-player-maker";
        options.openGL = false;
        fs::path made;
        {
            CGameDriver maker(options);
            ASSERT_TRUE(maker.start());
            ketra::CProfileManager* profiles = maker.device()->getProfileManager();
            ASSERT_TRUE(profiles->addProfile(ketra::core::stringw(u"Robin")));
            ASSERT_TRUE(profiles->setActiveProfile(0u));
            profiles->getActiveProfile()->setBool("Cartoon", true);
            ASSERT_TRUE(profiles->saveUserProfiles());
            made = maker.workingFolder() / "user";
        }
        fs::remove_all(home);
        fs::create_directories(home);
        fs::copy(made, home / "user", fs::copy_options::recursive);
    }

    // Screenshots until one passes the condition (answered), or an invalid
    // picture after the deadline; `each` sees every picture.
    SScreenShot waitFor(const std::function<bool(const SScreenShot&)>& condition, int seconds,
                        const std::function<void(const SScreenShot&)>& each = nullptr)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline)
        {
            keepFocus();
            SScreenShot shot = SScreenShot::take();
            if (shot.valid())
            {
                m_last = shot;
                if (each)
                    each(shot);
                if (condition(shot))
                    return shot;
            }
            if (m_game && !m_game->running())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

    // Saves the picture, or the last one seen when it is missing.
    bool seen(const SScreenShot& shot, const std::string& name)
    {
        const SScreenShot& keep = shot.valid() ? shot : m_last;
        EXPECT_TRUE(keep.savePng((m_shots / ((shot.valid() ? "" : "missing-") + name)).string())) << name;
        return shot.valid();
    }

    // Without a window manager the test gives the game's window the focus
    // (the game pauses without it), only when another window has it.
    static void keepFocus()
    {
        [[maybe_unused]] const int result = std::system(
            "w=$(xdotool search --name '^Nimbara' 2>/dev/null | head -n 1); "
            "[ -n \"$w\" ] && [ \"$(xdotool getwindowfocus 2>/dev/null)\" != \"$w\" ] && "
            "xdotool windowfocus \"$w\" >/dev/null 2>&1");
    }

    // A click at a window point; only numbers go into the command.
    static void click(int x, int y)
    {
        const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                    " click 1 mousemove 10 760";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    fs::path m_data;
    fs::path m_shots;
    std::unique_ptr<CLevelGameProcess> m_game;
    SScreenShot m_last;
    pid_t m_xvfb = -1;
};

bool gold(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 200 && s.green(x, y) > 140 && s.blue(x, y) < 120;
}

bool parchment(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 225 && s.green(x, y) > 205 && s.blue(x, y) > 150 && s.blue(x, y) < 225;
}

// The main menu: its five gold buttons.
bool mainMenu(const SScreenShot& s)
{
    for (int y : {362, 430, 498, 566, 634})
        if (!gold(s, 585, y))
            return false;
    return true;
}

// The map: the gold "Play" button at its bottom right.
bool map(const SScreenShot& s)
{
    return gold(s, 965, 732) && gold(s, 1145, 732);
}

// The level: the objectives panel's parchment at the top left, over the
// meadow.
bool level(const SScreenShot& s)
{
    return parchment(s, 30, 120) && parchment(s, 380, 120) && s.green(700, 150) > s.red(700, 150) + 20;
}

// The HUD's gold "Menu" button at the bottom right (a templated control:
// drawn only when the HUD filled its templates).
bool menuButton(const SScreenShot& s)
{
    return gold(s, 1210, 730) && gold(s, 1300, 735);
}

// The level's start card: its empty parchment in the middle of the screen.
bool startCard(const SScreenShot& s)
{
    return parchment(s, 683, 300) && parchment(s, 600, 380);
}

// The results: their gold "Continue" button.
bool results(const SScreenShot& s)
{
    return gold(s, 823, 628) && gold(s, 983, 628);
}

// The objectives panel's first line carries its text: dark letters on the
// parchment.
bool objectiveLine(const SScreenShot& s)
{
    int dark = 0;
    for (int y = 72; y < 100; ++y)
        for (int x = 40; x < 400; ++x)
            dark += s.red(x, y) < 120 && s.green(x, y) < 100;
    return parchment(s, 30, 120) && dark > 60;
}

// The map after the level: the red flag has moved from level 1 to level 2.
bool flagOnLevel2(const SScreenShot& s)
{
    auto red = [&s](int x, int y) { return s.red(x, y) > 180 && s.green(x, y) < 130 && s.blue(x, y) < 100; };
    return map(s) && red(332, 636) && !red(222, 624);
}

int difference(const SScreenShot& a, const SScreenShot& b, int x, int y)
{
    return std::abs(a.red(x, y) - b.red(x, y)) + std::abs(a.green(x, y) - b.green(x, y)) +
           std::abs(a.blue(x, y) - b.blue(x, y));
}
} // namespace

TEST_F(PlayerLevelEnd, TheSampleLevelPlayedByClicksEndsInItsResultsAndOpensTheNextLevel)
{
    const fs::path home = fs::current_path() / "level_end_home";
    savePlayer(home);
    if (HasFatalFailure())
        return;
    m_game = std::make_unique<CLevelGameProcess>(fs::path(NIMBARA_GAME_EXE), m_data, home);

    // Past the logos and the intro to the main menu, then "Play".
    EXPECT_EQ(std::system("xdotool mousemove 10 760"), 0);
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), "level-1-menu.png")) << "the main menu never showed";
    click(683, 362);
    const SScreenShot mapBefore = waitFor(map, 120);
    ASSERT_TRUE(seen(mapBefore, "level-2-map.png")) << "the map never showed";
    EXPECT_FALSE(flagOnLevel2(mapBefore));

    // The map's "Play" opens the open level: the sample level, under its
    // start card.
    click(1055, 732);
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return level(s) || startCard(s); }, 120),
                     "level-3-level.png"))
        << "the level never showed";

    // The start card's "Play" puts it away; then the fields: three
    // harvests of the upper field and two of the lower one bring the five
    // food the level asks.
    click(683, 556);
    ASSERT_TRUE(seen(waitFor(level, 60), "level-3b-started.png")) << "the start card's Play did not start the level";
    ASSERT_TRUE(seen(waitFor(menuButton, 30), "level-3c-hud.png")) << "the HUD's menu button was not drawn";
    for (auto [x, y] : {std::pair{560, 340}, std::pair{560, 340}, std::pair{560, 340}, std::pair{560, 580},
                        std::pair{560, 580}})
    {
        click(x, y);
    }
    ASSERT_TRUE(seen(waitFor(objectiveLine, 60), "level-4-objective.png")) << "the objective's line stayed empty";
    // The results come when the workers have brought the food home and the
    // fireworks are over.
    ASSERT_TRUE(seen(waitFor(results, 300), "level-5-results.png")) << "the results never showed";

    // "Continue": the map with a medal on level 1 (gold, silver or bronze by
    // the time the level took under load) and the flag on level 2.
    click(903, 628);
    const SScreenShot mapAfter = waitFor(flagOnLevel2, 120);
    ASSERT_TRUE(seen(mapAfter, "level-6-map-after.png")) << "the map did not show level 2 open";
    EXPECT_GT(difference(mapAfter, mapBefore, 220, 640), 60) << "no medal on level 1";
}
