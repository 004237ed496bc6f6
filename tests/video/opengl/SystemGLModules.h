#pragma once

// The system's OpenGL modules, found through the dynamic loader rather than
// by fixed paths, so the tests run wherever the distribution keeps them.

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace ketra::test
{
// Loads the GLX vendor library and the software renderer's DRI driver and
// keeps them loaded until exit (they are never unloaded, so the leak checker
// can still name what they allocated).  The driver is looked for where Mesa
// looks: the first folder of LIBGL_DRIVERS_PATH, else the "dri" folder
// beside the vendor library the loader found.
inline void loadSystemGLModules()
{
    void* vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    std::string folder;
    if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths && *paths)
    {
        folder = paths;
        folder = folder.substr(0, folder.find(':'));
    }
    else if (vendor)
    {
        char origin[4096] = {};
        if (dlinfo(vendor, RTLD_DI_ORIGIN, origin) == 0)
            folder = std::string(origin) + "/dri";
    }
    if (folder.empty())
        return;
    const std::string driver = folder + "/swrast_dri.so";
    struct stat info{};
    if (stat(driver.c_str(), &info) == 0)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}
} // namespace ketra::test
