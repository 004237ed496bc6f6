#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/device/ChildProcess.h"
#include "tests/device/ProgressClock.h"
#include "tests/game/driver/GameDriver.h"

namespace
{
// The log file's text with its lines ended by "\n" (it is UTF-16 with "\r"
// ending each line; the game's lines are ASCII).
std::string readLog(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i] == '\r' ? '\n' : bytes[i];
    return text;
}

// Puts an environment variable for the children started meanwhile.
class ScopedEnvironment
{
public:
    // A null value takes the variable away.
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ScopedEnvironment(const char* name, const std::string& value) : ScopedEnvironment(name, value.c_str()) {}
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// The real program started in a folder of the test's own, which holds its
// log, its player data and its lock, and links to the built game data
// unless a test takes the data away.
class ProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_program = ketra::test::testBinaryFolder() + "../game/nimbara";
        ASSERT_TRUE(std::filesystem::exists(m_program)) << m_program;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_folder = std::filesystem::current_path() / ("program-" + name);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_environment.emplace_back(new ScopedEnvironment("KETRA_USER_DATA_HOME", (m_folder / "user").string()));
        m_environment.emplace_back(new ScopedEnvironment("KETRA_SHARED_DATA_HOME", (m_folder / "shared").string()));
        m_environment.emplace_back(new ScopedEnvironment("KETRA_LOCK_DIR", (m_folder / "lock").string()));
        std::filesystem::create_directories(m_folder / "lock");
        m_environment.emplace_back(new ScopedEnvironment("KETRA_CRASH_NO_ASK", "1"));
        // The system's OpenGL modules are unloaded before the leak check
        // runs, so what they keep cannot be told from ours: no leak check here.
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_environment.emplace_back(
            new ScopedEnvironment("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"));
    }

    void TearDown() override
    {
        m_child.reset();
        m_environment.clear();
        if (!HasFailure())
            std::filesystem::remove_all(m_folder);
    }

    static bool haveDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        return display && *display;
    }

    // Links the built game data into the folder; false when the build has none.
    bool linkGameData()
    {
        const std::filesystem::path data = game::test::builtDataDir();
        if (data.empty())
            return false;
        for (const char* entry : {"assets", "data.kca"})
            if (std::filesystem::exists(data / entry))
                std::filesystem::create_symlink(data / entry, m_folder / entry);
        return true;
    }

    // Started in its folder, where it writes "LOGGER.txt"; what it prints
    // on either stream comes through one pipe.
    void startGame()
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        m_child = std::make_unique<ketra::test::ChildProcess>();
        const bool started = m_child->start(m_program, {}, true);
        std::filesystem::current_path(previous);
        ASSERT_TRUE(started);
    }

    // Reads what the program prints until it ends; its wait status, or -1
    // when it still runs after a minute of its progress.
    int waitForEnd()
    {
        int status = -1;
        const ketra::test::CProgressClock clock(m_child->pid());
        while (status == -1 && clock.seconds() < 60)
        {
            m_console += m_child->readLine(200) + "\n";
            status = m_child->wait(20);
        }
        // What is left in the pipe.
        for (std::string line = m_child->readLine(50); !line.empty(); line = m_child->readLine(50))
            m_console += line + "\n";
        return status;
    }

    // Whether the program catches the signal now (its handler is in place).
    bool catches(int signal) const
    {
        std::ifstream status("/proc/" + std::to_string(m_child->pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u;
        return false;
    }

    std::string m_program;
    std::filesystem::path m_folder;
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
    std::unique_ptr<ketra::test::ChildProcess> m_child;
    std::string m_console;
};

// The game asked to end by SIGTERM (a session logging out, a service
// manager) closes as through its window's close box: the loop ends, the log
// is complete and the program exits normally.
TEST_F(ProgramStart, TerminationSignalClosesTheGameLikeItsWindow)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    if (!linkGameData())
        GTEST_SKIP() << "no built game data";
    startGame();

    // Waits until the loop runs: the banner follows the opening of the log.
    // The limits count progress, not wall time (see CProgressClock): a game
    // held up by a busy machine is not taken for one that hangs.
    const ketra::test::CProgressClock startClock(m_child->pid());
    while (m_console.find("NIMBARA 2 _________") == std::string::npos && startClock.seconds() < 60)
        m_console += m_child->readLine(1000) + "\n";
    ASSERT_NE(m_console.find("NIMBARA 2 _________"), std::string::npos) << m_console;

    ASSERT_TRUE(m_child->sendSignal(SIGTERM));
    const int status = waitForEnd();
    ASSERT_NE(status, -1) << "still running after SIGTERM\n" << m_console;
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << m_console;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << m_console;

    // The close went the window's way, and the log has every line whole.
    const std::string log = readLog(m_folder / "LOGGER.txt");
    const size_t close = log.find("INF: SC_CLOSE command received\n");
    ASSERT_NE(close, std::string::npos) << log;
    EXPECT_NE(log.find("INF: WM_DESTROY command received\n", close), std::string::npos) << log;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << "the last line is whole";

    // The profile the game saved (its window state) is there, whole, and no
    // save was left half done.
    const std::filesystem::path profiles = m_folder / "user" / "BrennickEntertainment" / "BrennickNorth" / "Nimbara2";
    ASSERT_TRUE(std::filesystem::exists(profiles / "profile.dat"));
    EXPECT_GT(std::filesystem::file_size(profiles / "profile.dat"), 4u);
    for (const auto& entry : std::filesystem::directory_iterator(profiles))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A SIGTERM at the very start, as soon as the program's own handlers are
// in place (the crash handler catches SIGABRT before anything slow runs),
// still closes the game by itself rather than killing it.
TEST_F(ProgramStart, TerminationSignalAtTheVeryStartClosesTheGame)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    if (!linkGameData())
        GTEST_SKIP() << "no built game data";
    startGame();
    const ketra::test::CProgressClock clock(m_child->pid());
    while (!catches(SIGABRT) && m_child->wait(0) == -1 && clock.seconds() < 60)
        std::this_thread::yield();
    ASSERT_TRUE(catches(SIGABRT)) << "the crash handler was never installed";
    ASSERT_TRUE(m_child->sendSignal(SIGTERM));
    const int status = waitForEnd();
    ASSERT_NE(status, -1) << "still running after SIGTERM\n" << m_console;
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << m_console;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << m_console;
}

// Started without a display the game cannot be seen: it says so and ends
// with an error, and leaves the single-instance lock to a later start.
TEST_F(ProgramStart, WithoutADisplayTheGameSaysSoAndTakesNoLock)
{
    linkGameData();
    const ScopedEnvironment noDisplay("DISPLAY", nullptr);
    const ScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnvironment noDriver("SDL_VIDEODRIVER", nullptr);
    startGame();
    const int status = waitForEnd();
    ASSERT_NE(status, -1) << "still running without a display\n" << m_console;
    ASSERT_TRUE(WIFEXITED(status)) << m_console;
    EXPECT_NE(WEXITSTATUS(status), 0) << m_console;
    EXPECT_NE(m_console.find("there is no display"), std::string::npos) << m_console;
    EXPECT_TRUE(std::filesystem::is_empty(m_folder / "lock")) << "the lock was taken";
}

// On a machine whose sound system opens no device (ALSA without a card, or
// its configuration unreadable, as here) the game says so in one line, once
// its first picture is shown (the sound device is opened after it), and
// plays on without sound; the sound libraries add nothing of their own.
TEST_F(ProgramStart, WithoutASoundDeviceTheGameSaysInOneLineThatItPlaysWithoutSound)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    if (!linkGameData())
        GTEST_SKIP() << "no built game data";
    const ScopedEnvironment alsa("ALSOFT_DRIVERS", "alsa");
    const ScopedEnvironment noConfiguration("ALSA_CONFIG_PATH", (m_folder / "no-such-alsa.conf").string());
    const ScopedEnvironment defaultLevel("ALSOFT_LOGLEVEL", nullptr);
    startGame();
    const std::string said = "WRN: No sound device could be opened: the game plays without sound.";
    const ketra::test::CProgressClock startClock(m_child->pid());
    while (m_console.find(said) == std::string::npos && startClock.seconds() < 60)
        m_console += m_child->readLine(1000) + "\n";
    ASSERT_NE(m_console.find(said), std::string::npos) << m_console;
    ASSERT_TRUE(m_child->sendSignal(SIGTERM));
    const int status = waitForEnd();
    ASSERT_NE(status, -1) << "still running\n" << m_console;
    ASSERT_TRUE(WIFEXITED(status)) << m_console;
    EXPECT_EQ(WEXITSTATUS(status), 0) << m_console;
    const size_t first = m_console.find(said);
    EXPECT_NE(first, std::string::npos) << m_console;
    EXPECT_EQ(m_console.find(said, first + 1), std::string::npos) << m_console;
    for (const char* unwanted : {"ALSA lib", "AL lib", "ERR: "})
        EXPECT_EQ(m_console.find(unwanted), std::string::npos) << unwanted << "\n" << m_console;
}

// Started in a folder without "assets" or "data.kca", the start fails and
// the program ends with 1, saying where it looked for the data.
TEST_F(ProgramStart, WithoutGameDataTheStartFailsSayingWhereItLooked)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    startGame();
    const int status = waitForEnd();
    ASSERT_NE(status, -1) << "still running without game data\n" << m_console;
    ASSERT_TRUE(WIFEXITED(status)) << m_console;
    EXPECT_EQ(WEXITSTATUS(status), 1) << m_console;
    const std::string folder = std::filesystem::canonical(m_folder).string();
    const std::string where = "No game data found: looked for " + folder + "/assets and " + folder + "/data.kca";
    EXPECT_NE(m_console.find("Failed to initialize game: " + where), std::string::npos) << m_console;
    const std::string log = readLog(m_folder / "LOGGER.txt");
    EXPECT_NE(log.find("ERR: " + where + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ERR: Failed to initialize game\n"), std::string::npos) << log;
}

// Where no guard against a second copy can be had (no lock folder, and the
// players' save folder cannot be made to lock it), two copies could write
// over each other's saves: the game says why and ends before it opens
// anything.
TEST_F(ProgramStart, WithoutAnyGuardAgainstASecondCopyTheGameSaysWhyAndEnds)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";
    linkGameData();
    std::ofstream(m_folder / "user") << "not a folder";
    const ScopedEnvironment noLock("KETRA_LOCK_DIR", (m_folder / "no-lock-folder").string());
    startGame();
    const int status = waitForEnd();
    ASSERT_NE(status, -1) << "still running without a guard\n" << m_console;
    ASSERT_TRUE(WIFEXITED(status)) << m_console;
    EXPECT_EQ(WEXITSTATUS(status), 0) << m_console;
    EXPECT_NE(m_console.find("Nimbara cannot start: it cannot make sure that no other copy of it uses the same saves"),
              std::string::npos)
        << m_console;
    EXPECT_NE(m_console.find((m_folder / "no-lock-folder").string()), std::string::npos) << m_console;
    EXPECT_FALSE(std::filesystem::exists(m_folder / "LOGGER.txt"));
}
} // namespace
