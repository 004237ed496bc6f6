// Program entry: refuses to start a second copy of the game, creates the game
// controller, runs its start-up and turns the engine's loop until the window
// closes.  Everything the game does happens inside the controller.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Array.h"
#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/core/Timer.h"
#include "engine/core/Utf8.h"
#include "engine/device/CrashHandler.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/SingleInstanceGuard.h"
#include "engine/io/PathUtil.h"
#include "engine/platform/Files.h"
#include "engine/platform/Window.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/GameController.h"
#include "game/shell/VideoDriverOption.h"

using namespace ketra;

namespace
{
// Built before main: the quit signals first, so that a SIGTERM or Ctrl-C
// during the slow start closes the game as its window would, then the crash
// handler, so a fault in anything after it is reported.
struct SCrashHandlerInstaller
{
    SCrashHandlerInstaller()
    {
        platform::installCloseSignals();
        // Ask the player before writing a report; the normal report kind.
        CCrashHandler::install(true, 0);
    }
};
SCrashHandlerInstaller g_crashHandlerInstaller;

// The average time of the last 200 pictures presented, logged as they
// complete, with the draws of the picture held under a notice meanwhile.
struct SFrameTimeLog
{
    static constexpr u32 kFrames = 200;
    u32 firstFrame = 0;
    u32 startMs = 0;
    u32 heldDraws = 0;

    void note(const game::GGameController& controller)
    {
        CKetraDevice* device = controller.getDevice();
        const scene::CSceneManager* scenes = controller.getSceneManager();
        if (!device || !scenes)
            return;
        const u32 frames = controller.getFramesPresented();
        const u32 now = device->getTimer()->getRealTime();
        if (firstFrame == 0 || frames < firstFrame)
        {
            firstFrame = frames;
            startMs = now;
            heldDraws = scenes->getHeldPictureDrawCount();
            return;
        }
        if (frames - firstFrame < kFrames)
            return;
        const u32 draws = scenes->getHeldPictureDrawCount() - heldDraws;
        char line[160];
        std::snprintf(line, sizeof line,
                      "Frame time: %.2f ms a picture over %u pictures, the held picture drawn %u times",
                      static_cast<double>(now - startMs) / (frames - firstFrame), frames - firstFrame, draws);
        CLogger::getInstance()->log(line, LOG_INFO);
        firstFrame = frames;
        startMs = now;
        heldDraws = scenes->getHeldPictureDrawCount();
    }
};

core::stringw g_executablePath;
core::stringw g_executableFolder;
core::stringw g_workingFolder;
} // namespace

int main(int argc, char** argv)
{
    // Without a display the game could only run unseen: it says so and ends
    // before it takes the lock that keeps a second copy out.
    if (!platform::isDisplayNamed())
    {
        std::fprintf(stderr, "Nimbara cannot start: there is no display to show its window on "
                             "(DISPLAY is not set).\n");
        return 1;
    }
    // Held until the process ends, so that a later start finds this one.
    // The players' save folder is locked as well: that lock needs no write.
    const std::string saveFolder =
        core::wideToUtf8(game::userSaveFolder(core::utf8ToWide(platform::getUserDataFolder().c_str()))).c_str();
    static CSingleInstanceGuard instanceGuard("VediZazida Instance", saveFolder.empty() ? nullptr : saveFolder.c_str());
    // Without any guard two copies could write over each other's saves.
    if (instanceGuard.hasNoGuard())
    {
        std::fprintf(stderr,
                     "Nimbara cannot start: it cannot make sure that no other copy of it uses the same saves (%s).\n",
                     instanceGuard.getFailure().c_str());
        return 0;
    }
    // Another copy runs: the guard has brought its window forward.
    if (instanceGuard.isSecondInstance())
        return 0;

    core::array<core::stringw> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(core::utf8ToWide(argv[i] ? argv[i] : ""));
    if (words.size() > 0)
        g_executablePath = words[0];
    // Extra words are accepted and change nothing, but for the one that
    // chooses the video driver.
    const core::stringw secondWord = words.size() > 1 ? words[1] : core::stringw();
    (void)secondWord;
    g_executableFolder = core::getFileDirectory(g_executablePath);
    g_workingFolder = io::getCurrentWorkingDirectory();
    if (!g_workingFolder.empty())
        g_workingFolder += u"/";

    const auto controller = core::adopt(new game::GGameController());
    controller->setDriverTypes(game::chooseVideoDriver(words, controller->getVideoDriverType()),
                               controller->getAudioDriverType());
    if (!controller->init())
    {
        CLogger::getInstance()->log("Failed to initialize game", LOG_ERROR);
        const core::stringw why = controller->getStartFailure();
        std::fprintf(stderr, "Failed to initialize game%s%s\n", why.empty() ? "" : ": ",
                     core::wideToUtf8(why).c_str());
        return 1;
    }

    // Lets a later start bring this window forward.
    if (CKetraDevice* device = controller->getDevice())
    {
        auto* window = static_cast<platform::CWindow*>(device->getCreationParameters().windowHandle);
        if (window)
            instanceGuard.setWindowHandle(window->getNativeHandle());
    }

    // NIMBARA_FRAMES_PER_SECOND caps the pictures drawn per second (the
    // game's updates keep their pace): on a display drawn in software the
    // pictures cost most of the processor time, and a test watching the
    // screen needs far fewer of them than the game can draw.
    if (CKetraDevice* device = controller->getDevice())
        device->setRenderInterval(game::renderIntervalForFrameRate(std::getenv("NIMBARA_FRAMES_PER_SECOND")));

    // Start-up measurements set NIMBARA_QUIT_AFTER_FIRST_FRAME: the game then
    // logs "First frame presented" once its first frame is shown and ends.
    const char* quitAfterFirstFrame = std::getenv("NIMBARA_QUIT_AFTER_FIRST_FRAME");
    const bool quitAfterFirst = quitAfterFirstFrame && *quitAfterFirstFrame && *quitAfterFirstFrame != '0';
    // NIMBARA_LOG_FRAME_TIME=1 logs, every 200 pictures presented, the
    // time they took on average (a measurement of the drawing's cost) and
    // how often the picture held under a notice was drawn meanwhile.
    const char* logFrameTime = std::getenv("NIMBARA_LOG_FRAME_TIME");
    const bool frameTimes = logFrameTime && *logFrameTime && *logFrameTime != '0';
    SFrameTimeLog frameTimeLog;
    while (controller->run())
    {
        if (quitAfterFirst && controller->getFramesPresented() > 0)
        {
            CLogger::getInstance()->log("First frame presented", LOG_INFO);
            break;
        }
        if (frameTimes)
            frameTimeLog.note(*controller);
    }
    return controller->getExitStatus();
}
