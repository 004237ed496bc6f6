// Opens a device as the game does (an OpenGL window, the OpenAL audio
// device with its update thread, the crash handler), prints "ready", then
// cuts its connection to the X server as a display that goes away does and
// runs the device until the loss ends the process.  Prints "still running"
// and ends with 3 when the loss was never met.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/device/CrashHandler.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/KetraDeviceWin32.h"
#include "tests/device/ProgressClock.h"

namespace
{
// Shuts down every socket of the process that leads to an X server.
int cutDisplayConnections()
{
    int cut = 0;
    for (int fd = 3; fd < 1024; ++fd)
    {
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_un peer{};
        socklen_t length = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX)
            continue;
        // An abstract name starts with a zero byte.
        const char* path = peer.sun_path[0] ? peer.sun_path : peer.sun_path + 1;
        if (std::strstr(path, ".X11-unix") && shutdown(fd, SHUT_RDWR) == 0)
            ++cut;
    }
    return cut;
}
} // namespace

int main()
{
    using namespace ketra;
    CCrashHandler::install(true, 0);
    SKetraCreationParameters parameters;
    parameters.driverType = video::EDT_OPENGL;
    parameters.audio.driverType = EAT_OPENAL;
    parameters.audio.useUpdateThread = true;
    auto device = core::adopt(createDeviceWin32(parameters));
    if (!device || !device->getAudioDevice())
    {
        std::puts("no device");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::printf("cut %d\n", cutDisplayConnections());
    std::fflush(stdout);
    // 20 s of progress (see CProgressClock): a program held up by a busy
    // machine is not taken for one that never meets the loss.
    const ketra::test::CProgressClock clock;
    while (clock.seconds() < 20 && device->run())
    {
    }
    std::puts("still running");
    return 3;
}
