#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ChildProcess.h"
#include "ProgressClock.h"
#include "engine/audio/OpenALAudioDevice.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDeviceWin32.h"

using namespace ketra;

// The display going away under a running program (the X server ends, the
// session closes): the program ends with status 1 as Xlib ends it, but the
// audio device is closed in order first, so that its update thread does not
// meet OpenAL's own end at exit, and no crash report is left behind.
TEST(DisplayLoss, EndsWithStatusOneAfterClosingTheAudioDevice)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    char temp[] = "/tmp/ketra-display-XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    const std::string folder = std::string(temp) + "/";
    // Copied, so that a crash report would land in this folder.
    const std::string program = folder + "LoseTheDisplay";
    std::filesystem::copy_file(test::testBinaryFolder() + "LoseTheDisplay", program);
    setenv("KETRA_CRASH_NO_ASK", "1", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    test::ChildProcess child;
    ASSERT_TRUE(child.start(program, {}, true));
    std::string output;
    int status = -1;
    // The limit counts progress, not wall time, so a busy machine only makes
    // the wait longer.
    const test::CProgressClock clock(child.pid());
    while (clock.seconds() < 120)
    {
        const std::string line = child.readLine(1000);
        output += line + "\n";
        if (status == -1)
            status = child.wait(0);
        if (status != -1 && line.empty())
            break;
    }
    if (status == -1)
        status = child.wait(60000);
    ASSERT_NE(output.find("ready\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("cut 0\n"), std::string::npos) << output;
    ASSERT_NE(status, -1) << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("The display was lost: the audio device is closed and the program ends."),
              std::string::npos)
        << output;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".dmp") << "report left: " << entry.path();
    std::filesystem::remove_all(folder);
}

// What the loss does in the program itself: the global device's OpenAL
// device is closed (its thread ended, its context gone), the device stays.
TEST(DisplayLoss, ClosesTheGlobalDevicesAudioDevice)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    SKetraCreationParameters parameters;
    parameters.audio.driverType = EAT_OPENAL;
    parameters.audio.useUpdateThread = true;
    auto device = core::adopt(createDeviceWin32(parameters));
    ASSERT_NE(device.get(), nullptr);
    auto* audio = dynamic_cast<audio::COpenALAudioDevice*>(device->getAudioDevice());
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->isOpen());
    ASSERT_EQ(getGlobalDevice(), device.get());
    CKetraDeviceWin32::onDisplayLost();
    EXPECT_FALSE(audio->isOpen());
    EXPECT_EQ(device->getAudioDevice(), audio);
    EXPECT_TRUE(device->run());
}
