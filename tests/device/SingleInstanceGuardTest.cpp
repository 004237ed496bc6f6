#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "TestVideo.h"
#include "engine/device/SingleInstanceGuard.h"
#include "engine/platform/Files.h"
#include "engine/platform/Window.h"
#include "engine/platform/X11Window.h"

using ketra::CSingleInstanceGuard;
using ketra::test::ChildProcess;

namespace
{
const char* kName = "VediZazida Instance";

// Every test locks in a folder of its own, so parallel tests and a running
// game do not meet; the folder goes when the process ends.
void useFreshLockFolder()
{
    static std::string s_folder;
    char folder[] = "/tmp/ketra-guard-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    s_folder = folder;
    setenv("KETRA_LOCK_DIR", folder, 1);
    std::atexit([] {
        for (const char* name : {"/VediZazida Instance.lock", "/Another Instance.lock"})
            unlink((s_folder + name).c_str());
        rmdir(s_folder.c_str());
    });
}

std::string holderProgram()
{
    return ketra::test::testBinaryFolder() + "InstanceGuardHolder";
}

bool exitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// Generous bounds: a child under the sanitizers on a loaded machine may
// need many seconds to start; the tests wait for what they check.
constexpr int kStartMs = 60000;
constexpr int kEndMs = 60000;

template <typename Condition>
bool becomesTrue(Condition condition)
{
    const ketra::test::CProgressClock clock;
    while (!condition())
    {
        if (clock.seconds() * 1000.0 >= kEndMs)
            return false;
        ketra::platform::sleepMilliseconds(10);
    }
    return true;
}
} // namespace

TEST(SingleInstanceGuard, SecondGuardSeesTheFirstUntilItIsReleased)
{
    useFreshLockFolder();
    CSingleInstanceGuard first(kName);
    EXPECT_FALSE(first.isAnotherInstanceRunning());
    EXPECT_TRUE(first.isHeld());
    first.setWindowHandle(1234);
    {
        CSingleInstanceGuard second(kName);
        EXPECT_TRUE(second.isAnotherInstanceRunning());
        EXPECT_TRUE(second.isSecondInstance());
        EXPECT_FALSE(second.isHeld());
        second.setWindowHandle(99); // not held: ignored, must not disturb the holder
    }
    // Another name is another lock.
    CSingleInstanceGuard other("Another Instance");
    EXPECT_FALSE(other.isAnotherInstanceRunning());

    first.release();
    first.release(); // twice is harmless
    CSingleInstanceGuard third(kName);
    EXPECT_FALSE(third.isAnotherInstanceRunning());
    EXPECT_TRUE(third.isHeld());
}

// The guard needs no write: where the lock file cannot be made (its folder
// is not there) the save folder itself is locked, and where the disk is full
// (no byte of the window handle can be written) the lock file still locks.
// Either way a second guard on the same saves finds the first.  Where no
// lock can be had at all, the guard answers as a running copy and says why.
TEST(SingleInstanceGuard, TheGuardHoldsWithoutWritingAndOnlyNoLockAtAllEndsTheStart)
{
    useFreshLockFolder();
    const std::string lockFolder = std::getenv("KETRA_LOCK_DIR");
    const std::string saves = lockFolder + "/saves";
    // A save folder that cannot be made: a file stands where its parent would.
    const std::string blocked = lockFolder + "/file/saves";
    std::ofstream(lockFolder + "/file") << "not a folder";
    ketra::platform::ignoreFileSizeLimitSignal();
    struct SCase
    {
        const char* what;
        bool lockFolderThere;
        bool fullDisk;
        const char* saveFolder;
        bool held;
    };
    const SCase cases[] = {
        {"no lock folder: the save folder is locked", false, false, saves.c_str(), true},
        {"a full disk: the lock file locks unwritten", true, true, nullptr, true},
        {"a full disk and a save folder", true, true, saves.c_str(), true},
        {"no lock folder and no save folder to lock", false, false, blocked.c_str(), false},
        {"no lock folder and no save folder named", false, false, nullptr, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        setenv("KETRA_LOCK_DIR", c.lockFolderThere ? lockFolder.c_str() : "/nonexistent/ketra-lock-folder", 1);
        unlink((lockFolder + "/VediZazida Instance.lock").c_str());
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        if (c.fullDisk)
        {
            rlimit none = limit;
            none.rlim_cur = 0;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
        }
        testing::internal::CaptureStdout();
        auto first = std::make_unique<CSingleInstanceGuard>(kName, c.saveFolder);
        CSingleInstanceGuard second(kName, c.saveFolder);
        const std::string output = testing::internal::GetCapturedStdout();
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_EQ(first->isHeld(), c.held);
        EXPECT_EQ(first->hasNoGuard(), !c.held);
        if (!c.held)
        {
            EXPECT_NE(first->getFailure().find("/nonexistent/ketra-lock-folder"), std::string::npos)
                << first->getFailure();
            EXPECT_NE(output.find("Could not create the single-instance guard"), std::string::npos) << output;
            EXPECT_TRUE(first->isAnotherInstanceRunning()) << "no guard ends the start as a running copy does";
            continue;
        }
        EXPECT_FALSE(first->isAnotherInstanceRunning());
        EXPECT_TRUE(second.isAnotherInstanceRunning());
        EXPECT_FALSE(second.hasNoGuard());
        first->setWindowHandle(77); // stored where it can be, harmless where not
        first.reset();
        CSingleInstanceGuard third(kName, c.saveFolder);
        EXPECT_FALSE(third.isAnotherInstanceRunning()) << "released with its holder";
    }
    setenv("KETRA_LOCK_DIR", lockFolder.c_str(), 1);
    rmdir(saves.c_str());
    unlink((lockFolder + "/file").c_str());
}

TEST(SingleInstanceGuard, SecondStartEndsAtOnceAndAKilledHolderFreesTheLock)
{
    useFreshLockFolder();
    ChildProcess first;
    ASSERT_TRUE(first.start(holderProgram()));
    ASSERT_EQ(first.readLine(kStartMs), "holding");

    // The second start ends on its own while the first still holds the lock
    // (the first waits for its input, which stays open): it does not wait
    // for the first to end.
    ChildProcess second;
    ASSERT_TRUE(second.start(holderProgram()));
    const int status = second.wait(kEndMs);
    EXPECT_TRUE(exitedWith(status, 0)) << status;
    EXPECT_EQ(second.readLine(kEndMs), "second");
    EXPECT_EQ(first.wait(0), -1) << "the first still runs";

    // A holder that dies without any clean-up must not block later starts.
    first.killNow();
    const int killed = first.wait(kEndMs);
    ASSERT_TRUE(killed != -1 && WIFSIGNALED(killed));

    ChildProcess third;
    ASSERT_TRUE(third.start(holderProgram()));
    EXPECT_EQ(third.readLine(kStartMs), "holding");
    third.closeInput();
    EXPECT_TRUE(exitedWith(third.wait(kEndMs), 0));
}

TEST(SingleInstanceGuard, SecondStartBringsTheFirstWindowForward)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || !ketra::platform::x11DisplayAvailable())
        GTEST_SKIP() << "no X display";
    useFreshLockFolder();
    ASSERT_TRUE(ketra::test::startTestVideo()) << ketra::platform::getLastError();
    ketra::platform::SWindowDescription description;
    description.title = "guard";
    description.width = 64;
    description.height = 48;
    ketra::platform::CWindow* window = ketra::platform::CWindow::create(description);
    ASSERT_NE(window, nullptr) << ketra::platform::getLastError();
    window->hide();
    // The id the device stores is the X11 window id.
    const ketra::u64 id = window->getNativeHandle();
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(ketra::platform::x11IsWindowViewable(id));

    {
        // The first instance has no window yet: the second ends, nothing shows.
        CSingleInstanceGuard first(kName);
        ASSERT_TRUE(first.isHeld());
        ChildProcess second;
        ASSERT_TRUE(second.start(holderProgram()));
        EXPECT_TRUE(exitedWith(second.wait(kEndMs), 0));
        EXPECT_FALSE(ketra::platform::x11IsWindowViewable(id));

        // A stale window id is harmless.
        first.setWindowHandle(0x3fffff0);
        ChildProcess stale;
        ASSERT_TRUE(stale.start(holderProgram()));
        EXPECT_TRUE(exitedWith(stale.wait(kEndMs), 0));

        // With the hidden window stored, the second start shows it again.
        first.setWindowHandle(id);
        ChildProcess third;
        ASSERT_TRUE(third.start(holderProgram()));
        EXPECT_TRUE(exitedWith(third.wait(kEndMs), 0));
        EXPECT_EQ(third.readLine(kEndMs), "second");
        EXPECT_TRUE(becomesTrue([id] { return ketra::platform::x11IsWindowViewable(id); }));
    }
    delete window;
    ketra::platform::shutdownVideo();
}
