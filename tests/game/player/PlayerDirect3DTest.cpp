#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/player/ScreenProbe.h"

using namespace game::test;

// The real program started with the command-line word that puts it on a
// Direct3D driver (drawn through the layer's OpenGL back end), on a display
// of its own, watched through screenshots: the logos, the intro and the
// main menu come out as they do on OpenGL.
namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The game with one extra command-line word; what it prints goes to a file.
class CGameOnDriver
{
public:
    CGameOnDriver(const fs::path& program, const fs::path& workingFolder, const fs::path& home,
                  const std::string& word, const fs::path& output)
    {
        fs::create_directories(home);
        m_pid = fork();
        if (m_pid == 0)
        {
            if (chdir(workingFolder.c_str()) != 0)
                _exit(127);
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0)
            {
                dup2(out, 1);
                close(out);
            }
            setenv("KETRA_USER_DATA_HOME", (home / "user").c_str(), 1);
            setenv("KETRA_SHARED_DATA_HOME", (home / "shared").c_str(), 1);
            setenv("KETRA_LOCK_DIR", home.c_str(), 1);
            setenv("KETRA_CRASH_NO_ASK", "1", 1);
            setenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0", 1);
            // The system's OpenGL driver unloads modules that keep a little
            // memory, which the leak checker reports without a name.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
            execl(program.c_str(), program.c_str(), word.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~CGameOnDriver() { stop(); }

    bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return false;
        }
        return true;
    }

    // A close request; the process's exit status (-1 when killed after 20 s).
    int stop()
    {
        if (m_pid <= 0)
            return -1;
        kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0)
        {
            if (Clock::now() > deadline)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                m_pid = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The studio's card: warm paper.
bool studioCard(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{60, 60}, std::pair{1300, 700}})
        if (!(s.red(x, y) > 225 && s.green(x, y) > 205 && s.blue(x, y) > 160 && s.red(x, y) - s.blue(x, y) > 15))
            return false;
    return true;
}

// The engine's card: deep blue-green.
bool engineCard(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{60, 60}, std::pair{1300, 700}})
        if (!(s.blue(x, y) > s.red(x, y) + 40 && s.red(x, y) < 90))
            return false;
    return true;
}

// The intro's bar: the dark wooden trough around it, drawn from the atlas.
bool introBar(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{486, 674}, std::pair{880, 674}, std::pair{683, 662}})
        if (!(s.red(x, y) < 150 && s.red(x, y) > s.blue(x, y) + 20 && s.green(x, y) < 110))
            return false;
    return true;
}

// A menu button's face at the left of its caption: gold.
bool goldAt(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 200 && s.green(x, y) > 140 && s.blue(x, y) < 120;
}

// The main menu: the five gold buttons in the centre column.
bool mainMenu(const SScreenShot& s)
{
    for (int y : {362, 430, 498, 566, 634})
        if (!goldAt(s, 585, y))
            return false;
    return true;
}

// A player saved beforehand (by the game itself, on the null driver), so
// that the main menu opens without the player scenes over it.
void savePlayer(const fs::path& data, const fs::path& home, const std::string& tag)
{
    CGameDriver::SOptions options;
    options.dataDir = data;
    options.name = "direct3d-player-maker-" + tag;
    options.openGL = false;
    fs::path made;
    {
        CGameDriver maker(options);
        ASSERT_TRUE(maker.start());
        ketra::CProfileManager* profiles = maker.device()->getProfileManager();
        ASSERT_TRUE(profiles->addProfile(ketra::core::stringw(u"Robin")));
        ASSERT_TRUE(profiles->setActiveProfile(0u));
        ASSERT_TRUE(profiles->saveUserProfiles());
        made = maker.workingFolder() / "user";
    }
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy(made, home / "user", fs::copy_options::recursive);
}

struct SDriverCase
{
    const char* word;
    const char* renderer;
    const char* tag;
};

void PrintTo(const SDriverCase& driver, std::ostream* out)
{
    *out << driver.word;
}

class PlayerDirect3D : public ::testing::TestWithParam<SDriverCase>
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (!haveTool("xwd") || !haveTool("xdotool") || !haveTool("Xvfb"))
            GTEST_SKIP() << "needs xwd, xdotool and Xvfb";
        m_data = builtDataDir();
        if (m_data.empty())
            GTEST_SKIP() << "no built game data";
        ASSERT_TRUE(startOwnDisplay()) << "no display of the test's own";
        m_shots = fs::current_path() / "player_shots_direct3d";
        fs::create_directories(m_shots);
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

    // A display of the test's own: the server picks a free number and
    // writes it to a pipe.
    bool startOwnDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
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
        if (m_xvfb < 0)
        {
            close(fds[0]);
            return false;
        }
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline)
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
            return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    // Screenshots until the condition holds on one, or an invalid picture
    // after the deadline (or when the game has ended).
    SScreenShot waitFor(const std::function<bool(const SScreenShot&)>& condition, int seconds = 90,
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
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    // No window manager gives the game the focus (it draws only while it
    // has it).
    static void keepFocus()
    {
        [[maybe_unused]] const int result = std::system(
            "w=$(xdotool search --name '^Nimbara' 2>/dev/null | head -n 1); "
            "[ -n \"$w\" ] && [ \"$(xdotool getwindowfocus 2>/dev/null)\" != \"$w\" ] && "
            "xdotool windowfocus \"$w\" >/dev/null 2>&1");
    }

    void save(const SScreenShot& shot, const std::string& name)
    {
        EXPECT_TRUE(shot.savePng((m_shots / (std::string(GetParam().tag) + "-" + name)).string())) << name;
    }

    fs::path m_data;
    fs::path m_shots;
    std::unique_ptr<CGameOnDriver> m_game;
    SScreenShot m_last;
    pid_t m_xvfb = -1;
};
} // namespace

TEST_P(PlayerDirect3D, LogosIntroAndMainMenuComeOutOnTheDirect3DDriver)
{
    const SDriverCase& driver = GetParam();
    const fs::path home = fs::current_path() / (std::string("direct3d_home_") + driver.tag);
    savePlayer(m_data, home, driver.tag);
    if (HasFatalFailure())
        return;
    const fs::path output = fs::current_path() / (std::string("direct3d_output_") + driver.tag + ".txt");
    m_game = std::make_unique<CGameOnDriver>(fs::path(NIMBARA_GAME_EXE), m_data, home, driver.word, output);

    // The studio's card first; a click cuts it short.
    const SScreenShot studio = waitFor(studioCard);
    if (!studio.valid() && m_last.valid())
        save(m_last, "1-studio-missing.png");
    ASSERT_TRUE(studio.valid()) << "the studio's card never showed\n" << readFile(output);
    save(studio, "1-studio.png");
    EXPECT_TRUE(m_game->running());
    EXPECT_EQ(0, std::system("xdotool mousemove 683 384 click 1 mousemove 10 760"));

    // Then the engine's card, then the intro with its bar.
    const SScreenShot engine = waitFor(engineCard);
    if (!engine.valid() && m_last.valid())
        save(m_last, "2-engine-missing.png");
    ASSERT_TRUE(engine.valid()) << "the engine's card never showed\n" << readFile(output);
    save(engine, "2-engine.png");
    const SScreenShot intro = waitFor(introBar);
    if (!intro.valid() && m_last.valid())
        save(m_last, "3-intro-missing.png");
    ASSERT_TRUE(intro.valid()) << "the intro's bar never showed\n" << readFile(output);
    save(intro, "3-intro.png");

    // The main menu: its sprites and texts, the sky above the title.
    const SScreenShot menu = waitFor(mainMenu);
    if (!menu.valid() && m_last.valid())
        save(m_last, "4-menu-missing.png");
    ASSERT_TRUE(menu.valid()) << "the main menu never showed\n" << readFile(output);
    save(menu, "4-menu.png");
    EXPECT_GT(menu.blue(683, 8), menu.red(683, 8)) << "sky above the title";

    // The pictures came through the Direct3D driver, not OpenGL.
    EXPECT_EQ(0, m_game->stop());
    const std::string log = readFile(output);
    EXPECT_NE(std::string::npos, log.find(std::string("Using renderer: ") + driver.renderer)) << log;
    EXPECT_EQ(std::string::npos, log.find("Using renderer: OpenGL")) << log;
    EXPECT_EQ(std::string::npos, log.find("Could not create DIRECT3D")) << log;
}

INSTANTIATE_TEST_SUITE_P(Drivers, PlayerDirect3D,
                         ::testing::Values(SDriverCase{"--video-driver=direct3d9", "Direct3D 9.0", "d3d9"},
                                           SDriverCase{"--video-driver=direct3d8", "Direct3D 8.1", "d3d8"}),
                         [](const ::testing::TestParamInfo<SDriverCase>& info) { return std::string(info.param.tag); });
