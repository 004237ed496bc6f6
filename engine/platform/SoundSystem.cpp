#include "engine/platform/SoundSystem.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace ketra::platform
{
namespace
{
// ALSA's error handler: its messages are dropped.
extern "C" void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void quietSoundLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // OpenAL reads its log level when it is first used.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        // The library stays loaded for the run: OpenAL, loading it later,
        // finds it with the handler in place.
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa)
            return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&dropAlsaMessage);
    });
}
} // namespace ketra::platform
