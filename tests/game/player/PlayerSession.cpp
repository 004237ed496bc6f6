/*
 * Runs the game as a child process for tests and gives it its surroundings: a private home folder,
 * a virtual X display, a ready-made player and simulated input. The display has to be started
 * first, because it publishes its number through this process's environment, which the game and
 * xdotool inherit. A player is saved into a home before the game is launched on that home. Each
 * child's pid also says whether it still has to be waited for: once the child has been reaped, the
 * pid becomes -1 and later calls leave it alone.
 */
#include "tests/game/player/PlayerSession.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/String.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/platform/X11Window.h"

namespace game::test
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The name is pasted unquoted into a shell command, so it must be a plain command name.
bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A file that cannot be opened reads as an empty string. Binary mode keeps line ends as they were
// written.
std::string readTextFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the first match in directory order, which is unspecified. A missing "user" folder or an
// error during the walk ends the loop and gives an empty path.
fs::path savedPlayersFile(const fs::path& home)
{
    std::error_code error;
    for (fs::recursive_directory_iterator entry(home / "user", error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().filename() == "profile.dat")
            return entry->path();
    return {};
}

std::string logoCutShort(const fs::path& output)
{
    const std::string text = readTextFile(output);
    const std::string said = "Logo cut short: ";
    const size_t at = text.find(said);
    if (at == std::string::npos)
        return {};
    const size_t from = at + said.size();
    // For "Logo cut short: abc\n" at the start of the text, from is 16 and the line end is at 19,
    // so 3 characters, "abc", are returned. Without a line end the count is huge and substr stops
    // at the end of the text.
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

// ---- the program ---------------------------------------------------------------

CGameProcess::CGameProcess(const SOptions& options)
{
    fs::create_directories(options.home);
    // The working folder's entries, linked into a folder of the program's
    // own (a log left there by an earlier game stays behind).
    m_folder = options.home / "game_folder";
    std::error_code error;
    // remove_all deletes the links themselves and not what they point to, so the real working
    // folder keeps its files.
    fs::remove_all(m_folder, error);
    fs::create_directories(m_folder);
    // Link targets are made absolute because a relative one would be resolved from m_folder, where
    // the link lies.
    for (const fs::directory_entry& entry : fs::directory_iterator(options.workingFolder, error))
        if (entry.path().filename() != "LOGGER.txt")
            fs::create_symlink(fs::absolute(entry.path()), m_folder / entry.path().filename(), error);
    // Everything the child needs is made before the fork.
    std::vector<std::string> words;
    words.push_back(options.program.string());
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    // These pointers lead into the strings held by words, so words must not change from here until
    // execv.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The leak check at exit trips over the address checker's guess at
    // dynamic TLS blocks (see the game driver); the options given come after
    // and win, the leak switch last.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // With ASAN_OPTIONS set to "a=1" and the leak check off, the result is
    // "intercept_tls_get_addr=0:a=1:detect_leaks=0".
    std::string asanOptions = std::string("intercept_tls_get_addr=0:") + (asan ? asan : "");
    if (!options.checkLeaks)
        asanOptions += ":detect_leaks=0";
    const std::string user = (options.home / "user").string();
    const std::string shared = (options.home / "shared").string();
    const std::string lock = options.home.string();
    const std::string folder = m_folder.string();
    const std::string output = options.output.string();
    const std::string errors = options.errors.string();
    const std::string frameRate = std::to_string(kFramesPerSecond);

    // The parent returns at once, before the game is up. If the fork fails, m_pid is -1 and the
    // other methods treat the game as not running.
    m_pid = fork();
    if (m_pid != 0)
        return;
    // From here on, relative program, output and error paths would be resolved from the game's
    // folder. Failures leave through _exit so that the copied test process runs none of its own
    // exit handlers; the parent sees code 127.
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    if (!output.empty())
    {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0)
        {
            dup2(out, 1);
            close(out);
        }
    }
    if (!errors.empty())
    {
        const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0)
        {
            dup2(out, 2);
            close(out);
        }
    }
    // Set after the fork, so the test's own environment stays unchanged.
    setenv("KETRA_USER_DATA_HOME", user.c_str(), 1);
    setenv("KETRA_SHARED_DATA_HOME", shared.c_str(), 1);
    setenv("KETRA_LOCK_DIR", lock.c_str(), 1);
    setenv("KETRA_CRASH_NO_ASK", "1", 1);
    // Without a window manager nobody gives the focus back; a full-screen
    // window that loses it must not hide itself.
    setenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0", 1);
    setenv("NIMBARA_FRAMES_PER_SECOND", frameRate.c_str(), 1);
    setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
}

CGameProcess::~CGameProcess()
{
    stop();
}

// Noticing the end also reaps the child, and its exit code is dropped. A caller that needs the
// code must use waitForExit without running() having seen the end first.
bool CGameProcess::running()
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

// Gives -1 on a timeout, on death by a signal, or when the child was already reaped. After a
// timeout the game still runs and m_pid is kept, so stop() can still end it.
int CGameProcess::waitForExit(int seconds)
{
    const CProgressClock clock(pid());
    while (m_pid > 0 && clock.seconds() < seconds)
    {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

bool CGameProcess::hold()
{
    if (m_pid <= 0 || kill(m_pid, SIGSTOP) != 0)
        return false;
    // Stopped for sure (every thread) before the caller looks at the screen.
    int status = 0;
    // WUNTRACED makes this wait return on a stop as well as on an end. A game that ended instead
    // has now been reaped, so its pid is given up.
    if (waitpid(m_pid, &status, WUNTRACED) == m_pid && !WIFSTOPPED(status))
    {
        m_pid = -1;
        return false;
    }
    return true;
}

void CGameProcess::resume()
{
    if (m_pid > 0)
        kill(m_pid, SIGCONT);
}

int CGameProcess::stop()
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, SIGTERM);
    // A program held still takes the request once let go.
    kill(m_pid, SIGCONT);
    // 20 s of the game's progress (see CProgressClock).
    const CProgressClock clock(m_pid);
    int status = 0;
    // Zero means the child is still running. After SIGKILL the wait may block, since that signal
    // cannot be ignored.
    while (waitpid(m_pid, &status, WNOHANG) == 0)
    {
        if (clock.seconds() > 20)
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

// ---- the display ---------------------------------------------------------------

COwnDisplay::~COwnDisplay()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

// Xvfb chooses a free display and writes its number and a newline into the pipe: "7\n" becomes
// DISPLAY ":7".
bool COwnDisplay::start()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    m_pid = fork();
    if (m_pid == 0)
    {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1366x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies closes the pipe, and the
    // read below ends at once instead of waiting out the time limit.
    close(fds[1]);
    if (m_pid < 0)
    {
        close(fds[0]);
        return false;
    }
    std::string number;
    // 30 s of the server's progress (see CProgressClock).
    const CProgressClock clock(m_pid);
    while (clock.seconds() < 30)
    {
        pollfd pfd{fds[0], POLLIN, 0};
        // The short timeout lets the loop look at the clock again while the server is silent.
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
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

// ---- the player ----------------------------------------------------------------

void savePlayer(const fs::path& data, const fs::path& home, const std::string& makerName, const char16_t* name,
                bool cartoonSeen)
{
    // A failed ASSERT only returns from this function, so callers must check HasFatalFailure()
    // afterwards. Until the profile is saved, home is untouched.
    CGameDriver::SOptions options;
    options.dataDir = data;
    options.name = makerName;
    options.openGL = false;
    fs::path made;
    {
        CGameDriver maker(options);
        ASSERT_TRUE(maker.start());
        ketra::CProfileManager* profiles = maker.device()->getProfileManager();
        ASSERT_TRUE(profiles->addProfile(ketra::core::stringw(name)));
        ASSERT_TRUE(profiles->setActiveProfile(0u));
        if (cartoonSeen)
            profiles->getActiveProfile()->setBool("Cartoon", true);
        ASSERT_TRUE(profiles->saveUserProfiles());
        made = maker.workingFolder() / "user";
    }
    // Everything already in home is lost, including a game_folder made by CGameProcess, so this
    // must run before the game starts there. The copy lands in "user", the folder the game is
    // given for its user data.
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy(made, home / "user", fs::copy_options::recursive);
}

// ---- screenshots ---------------------------------------------------------------

void keepGameFocus()
{
    ketra::platform::x11FocusWindowNamed("Nimbara");
}

// Words are split at white space and no shell is involved, so quotes have no effect and an
// argument cannot contain a space. "mousemove 10 760" becomes xdotool with three arguments.
int runXdotool(const std::string& arguments)
{
    std::vector<std::string> words{"xdotool"};
    std::istringstream in(arguments);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A signal arriving in this process can interrupt the wait, which is then simply repeated.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void pauseBetweenShots()
{
    // The game draws kFramesPerSecond pictures a second: a shot more often
    // would see the same picture again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kFramesPerSecond));
}
} // namespace game::test
