#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "ChildProcess.h"
#include "engine/device/CrashHandler.h"

using ketra::CCrashHandler;

TEST(CrashHandler, DumpFileNameIsBoundedByItsBuffer)
{
    struct Case
    {
        const char* folder;
        const char* name;
        long seconds;
        unsigned size;
        bool fits;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/game/", "game", 1700000000L, 64, true, "/opt/game/game.1700000000.dmp"},
        {"", "a.out", 0L, 64, true, "a.out.0.dmp"},
        {"/x/", "p", -5L, 64, true, "/x/p.-5.dmp"},
        // "/x/p.12.dmp" is 11 characters: 12 bytes fit exactly, 11 do not.
        {"/x/", "p", 12L, 12, true, "/x/p.12.dmp"},
        {"/x/", "p", 12L, 11, false, ""},
        {"/a/very/long/folder/name/", "program", 1700000000L, 16, false, ""},
        {nullptr, nullptr, 7L, 16, true, ".7.dmp"},
    };
    for (const Case& c : cases)
    {
        // The guard bytes behind the given size must stay untouched.
        char buffer[80];
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(CCrashHandler::makeDumpFileName(buffer, c.size, c.folder, c.name, c.seconds), c.fits) << c.expected;
        EXPECT_STREQ(buffer, c.expected);
        for (unsigned i = c.size; i < sizeof(buffer); ++i)
            ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    }
    char one[1] = {'#'};
    EXPECT_FALSE(CCrashHandler::makeDumpFileName(one, 1, "", "", 1));
    EXPECT_EQ(one[0], 0);
    EXPECT_FALSE(CCrashHandler::makeDumpFileName(nullptr, 10, "", "", 1));
    EXPECT_FALSE(CCrashHandler::makeDumpFileName(one, 0, "", "", 1));
}

namespace
{
// How long a child may take for each step (start, crash, question, answer)
// under the sanitizers on a loaded machine.
constexpr int kWaitMs = 60000;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the crashing program into a folder of its own, so its report
// lands there and parallel runs do not meet.
struct CrashRun
{
    std::string folder;
    std::string program;
    int status = -1;
    std::string report;
    std::string reportName;

    void run(const char* mode, bool withDisplay)
    {
        char temp[] = "/tmp/ketra-crash-XXXXXX";
        ASSERT_NE(mkdtemp(temp), nullptr);
        folder = std::string(temp) + "/";
        program = folder + "CrashOnPurpose";
        std::filesystem::copy_file(ketra::test::testBinaryFolder() + "CrashOnPurpose", program);
        if (!withDisplay)
        {
            // Nothing to show a question on: the report is written unasked.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("KETRA_CRASH_NO_ASK");
        }
        else
            setenv("KETRA_CRASH_NO_ASK", "1", 1);

        const long before = static_cast<long>(std::time(nullptr));
        ketra::test::ChildProcess child;
        ASSERT_TRUE(child.start(program, {mode}));
        EXPECT_EQ(child.readLine(kWaitMs), "installed");
        status = child.wait(kWaitMs);
        const long after = static_cast<long>(std::time(nullptr));

        DIR* dir = opendir(folder.c_str());
        ASSERT_NE(dir, nullptr);
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.rfind("CrashOnPurpose.", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".dmp")
            {
                reportName = name;
                const long seconds = std::atol(name.c_str() + std::strlen("CrashOnPurpose."));
                EXPECT_GE(seconds, before);
                EXPECT_LE(seconds, after);
            }
        }
        closedir(dir);
        if (!reportName.empty())
            report = readFile(folder + reportName);
    }

    ~CrashRun()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};
} // namespace

TEST(CrashHandler, CrashLeavesAReportBesideTheProgramAndEndsNonZero)
{
    struct Case
    {
        const char* mode;
        int signalNumber;
        const char* signalText;
        bool withDisplay;
    };
    const Case cases[] = {
        {"segv", SIGSEGV, "Signal: SIGSEGV", false},
        {"abort", SIGABRT, "Signal: SIGABRT", true},
        // The handler runs on its own stack, so even this is reported.
        {"overflow", SIGSEGV, "Signal: SIGSEGV", true},
        // Off the main thread (the audio thread, say), on that thread's stack.
        {"thread", SIGSEGV, "Signal: SIGSEGV", true},
    };
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CrashRun run;
        run.run(c.mode, c.withDisplay);
        if (!savedDisplay.empty())
            setenv("DISPLAY", savedDisplay.c_str(), 1);
        ASSERT_NE(run.status, -1) << "the crashed program did not end";
        ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), 128 + c.signalNumber);
        ASSERT_FALSE(run.reportName.empty()) << "no report in " << run.folder;
        EXPECT_NE(run.report.find(c.signalText), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("Executable: " + run.program), std::string::npos);
        EXPECT_NE(run.report.find("Backtrace:\n"), std::string::npos);
        EXPECT_NE(run.report.find("CrashOnPurpose("), std::string::npos) << "no frame of the program";
        EXPECT_NE(run.report.find("Memory map:\n"), std::string::npos);
        if (std::strcmp(c.mode, "segv") == 0 || std::strcmp(c.mode, "thread") == 0)
        {
            EXPECT_NE(run.report.find("Faulting address: 0x10\n"), std::string::npos) << run.report;
        }
    }
}

// A report the disk refuses (no byte may be written) is told and leaves no
// file behind: an empty report would only hide that there was nothing to
// read.
TEST(CrashHandler, AReportTheDiskRefusesLeavesNoFileBehind)
{
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    CrashRun run;
    run.run("nospace", false);
    if (!savedDisplay.empty())
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    ASSERT_TRUE(run.status != -1 && WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 128 + SIGSEGV);
    EXPECT_TRUE(run.reportName.empty()) << "left behind: " << run.reportName << " (" << run.report.size()
                                        << " bytes)";
}

TEST(CrashHandler, ReportThatCannotBeCreatedIsToldAndStillEndsNonZero)
{
    char temp[] = "/tmp/ketra-crash-XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    CrashRun run; // removes the folder at the end
    run.folder = std::string(temp) + "/";
    const std::string program = run.folder + "CrashOnPurpose";
    std::filesystem::copy_file(ketra::test::testBinaryFolder() + "CrashOnPurpose", program);
    // Folders stand where the reports of the next seconds would go.
    const long now = static_cast<long>(std::time(nullptr));
    for (long second = now; second < now + 20; ++second)
        std::filesystem::create_directory(run.folder + "CrashOnPurpose." + std::to_string(second) + ".dmp");
    setenv("KETRA_CRASH_NO_ASK", "1", 1);

    ketra::test::ChildProcess child;
    ASSERT_TRUE(child.start(program, {"segv"}, true));
    EXPECT_EQ(child.readLine(kWaitMs), "installed");
    const std::string message = child.readLine(kWaitMs);
    const int status = child.wait(kWaitMs);
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
    EXPECT_EQ(message.rfind("Failed to create the mini-dump file '" + run.folder + "CrashOnPurpose.", 0), 0u)
        << message;
    EXPECT_NE(message.find(".dmp' (error 21)"), std::string::npos) << message; // EISDIR
}

namespace
{
// The consent question is an X11 dialog window; tests answer it with a
// synthetic key press, the way a player would with the keyboard.  Other
// programs on the display may show dialogs too, and any of them may vanish
// at any moment: a failed request about one is no reason to end the test.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Finds a shown dialog that is not among the known ones (those that were
// there before the question was asked).
Window findDialog(Display* display, const std::set<Window>& known)
{
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return None;
    for (unsigned int i = 0; i < count && found == None; ++i)
    {
        XWindowAttributes attributes;
        if (known.count(children[i]) || !XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], type, 0, 1, False, XA_ATOM, &actual, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && reinterpret_cast<Atom*>(data)[0] == dialog)
            found = children[i];
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

void pressKey(Display* display, Window window, KeySym key)
{
    XEvent event = {};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, key);
    event.xkey.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, &event);
    XFlush(display);
}
} // namespace

TEST(CrashHandler, PlayerDecidesWhetherTheReportStays)
{
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName)
        GTEST_SKIP() << "no X display";
    Display* display = nullptr;
    for (int attempt = 0; attempt < 20 && !display; ++attempt)
        if (!(display = XOpenDisplay(nullptr)))
            usleep(50 * 1000);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(ignoreXError);
    unsetenv("KETRA_CRASH_NO_ASK");

    struct Case
    {
        KeySym key;
        bool kept;
    };
    // Return answers "Yes", Escape "No".
    const Case cases[] = {{XK_Return, true}, {XK_Escape, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kept ? "yes" : "no");
        CrashRun run;
        char temp[] = "/tmp/ketra-crash-XXXXXX";
        ASSERT_NE(mkdtemp(temp), nullptr);
        run.folder = std::string(temp) + "/";
        const std::string program = run.folder + "CrashOnPurpose";
        std::filesystem::copy_file(ketra::test::testBinaryFolder() + "CrashOnPurpose", program);
        std::set<Window> known;
        for (Window old = findDialog(display, known); old != None; old = findDialog(display, known))
            known.insert(old);

        ketra::test::ChildProcess child;
        ASSERT_TRUE(child.start(program, {"segv"}, true));
        ASSERT_EQ(child.readLine(kWaitMs), "installed");
        // The question names the report, which is on disk while it is asked.
        std::string reportName;
        for (int line = 0; line < 8 && reportName.empty(); ++line)
        {
            const std::string text = child.readLine(kWaitMs);
            if (text.rfind(run.folder, 0) == 0)
                reportName = text.substr(0, text.find(".dmp") + 4);
        }
        ASSERT_FALSE(reportName.empty());
        EXPECT_TRUE(std::filesystem::exists(reportName));

        // A loaded machine may take many seconds to show the box and to
        // start listening to it: wait for each step with a generous limit,
        // counted in the child's progress (see CProgressClock).
        const ketra::test::CProgressClock clock(child.pid());
        Window dialog = None;
        while (dialog == None && clock.seconds() * 1000.0 < kWaitMs)
        {
            dialog = findDialog(display, known);
            if (dialog == None)
                usleep(25 * 1000);
        }
        ASSERT_NE(dialog, None) << "no question shown";
        int status = -1;
        // Keys sent before the box listens are lost: press until it ends.
        while (status == -1 && clock.seconds() * 1000.0 < kWaitMs)
        {
            pressKey(display, dialog, c.key);
            status = child.wait(200);
        }
        ASSERT_TRUE(status != -1 && WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
        EXPECT_EQ(std::filesystem::exists(reportName), c.kept);
    }
    XCloseDisplay(display);
}
