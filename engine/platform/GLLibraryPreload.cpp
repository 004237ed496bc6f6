#include "engine/platform/GLLibraryPreload.h"

#include "engine/platform/Thread.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace ketra::platform
{
namespace
{
std::mutex g_mutex;
bool g_started = false;
ThreadHandle* g_worker = nullptr;

// The folder Mesa looks for its drivers in: the first of LIBGL_DRIVERS_PATH,
// or "dri" beside its own library.
std::string driverFolder(void* vendorLibrary)
{
    if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths && *paths)
    {
        const std::string list(paths);
        return list.substr(0, list.find(':'));
    }
    link_map* map = nullptr;
    if (dlinfo(vendorLibrary, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return std::string();
    const std::string path(map->l_name);
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash) + "/dri";
}

// Opens what the first OpenGL window opens, in its order and with the
// openers' own flags: the library SDL loads, Mesa's dispatch target and
// Mesa's driver (one file for every Mesa driver, software included).  The
// handles stay open for the life of the process: closing them would unload
// what the window is about to load.
void preload(void*)
{
    const char* chosen = std::getenv("SDL_OPENGL_LIBRARY");
    if (!dlopen(chosen && *chosen ? chosen : "libGL.so.1", RTLD_NOW | RTLD_LOCAL))
        return;
    void* vendor = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!vendor)
        return;
    const std::string folder = driverFolder(vendor);
    if (!folder.empty())
        dlopen((folder + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
}
} // namespace

void startPreloadingGLLibraries()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_started)
        return;
    g_started = true;
    g_worker = startThread(preload, nullptr);
}

void finishPreloadingGLLibraries()
{
    ThreadHandle* worker = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        worker = g_worker;
        g_worker = nullptr;
    }
    if (worker)
        joinThread(worker);
}
} // namespace ketra::platform
