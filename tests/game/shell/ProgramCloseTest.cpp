#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/device/ChildProcess.h"
#include "tests/device/ProgressClock.h"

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
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        setenv(name, value.c_str(), 1);
    }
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
} // namespace

// The game asked to end by SIGTERM (a session logging out, a service
// manager) closes as through its window's close box: the loop ends, the log
// is complete and the program exits normally.
TEST(ProgramClose, TerminationSignalClosesTheGameLikeItsWindow)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    const std::string program = ketra::test::testBinaryFolder() + "../game/nimbara";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;

    const std::filesystem::path folder = std::filesystem::current_path() / "program-close";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ScopedEnvironment user("KETRA_USER_DATA_HOME", (folder / "user").string());
    ScopedEnvironment shared("KETRA_SHARED_DATA_HOME", (folder / "shared").string());
    ScopedEnvironment lock("KETRA_LOCK_DIR", folder.string());
    ScopedEnvironment noAsk("KETRA_CRASH_NO_ASK", "1");
    // The system's OpenGL modules are unloaded before the leak check runs,
    // so what they keep cannot be told from ours: no leak check here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ScopedEnvironment sanitizer("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");

    // Started in its own folder, where it writes "LOGGER.txt".
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ketra::test::ChildProcess child;
    const bool started = child.start(program, {}, true);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(started);

    // Waits until the loop runs: the banner follows the opening of the log.
    // The limits count progress, not wall time (see CProgressClock): a game
    // held up by a busy machine is not taken for one that hangs.
    std::string console;
    const ketra::test::CProgressClock startClock(child.pid());
    while (console.find("NIMBARA 2 _________") == std::string::npos && startClock.seconds() < 60)
        console += child.readLine(1000) + "\n";
    ASSERT_NE(console.find("NIMBARA 2 _________"), std::string::npos) << console;

    ASSERT_TRUE(child.sendSignal(SIGTERM));
    int status = -1;
    const ketra::test::CProgressClock endClock(child.pid());
    while (status == -1 && endClock.seconds() < 60)
    {
        console += child.readLine(200) + "\n";
        status = child.wait(20);
    }
    ASSERT_NE(status, -1) << "still running after SIGTERM\n" << console;
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << console;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << console;

    // The close went the window's way, and the log has every line whole.
    const std::string log = readLog(folder / "LOGGER.txt");
    const size_t close = log.find("INF: SC_CLOSE command received\n");
    ASSERT_NE(close, std::string::npos) << log;
    EXPECT_NE(log.find("INF: WM_DESTROY command received\n", close), std::string::npos) << log;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << "the last line is whole";

    // The profile the game saved (its window state) is there, whole, and no
    // save was left half done.
    const std::filesystem::path profiles = folder / "user" / "BrennickEntertainment" / "BrennickNorth" / "Nimbara2";
    ASSERT_TRUE(std::filesystem::exists(profiles / "profile.dat"));
    EXPECT_GT(std::filesystem::file_size(profiles / "profile.dat"), 4u);
    for (const auto& entry : std::filesystem::directory_iterator(profiles))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    std::filesystem::remove_all(folder);
}
