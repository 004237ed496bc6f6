#include <gtest/gtest.h>

#include <SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/Window.h"

using namespace ketra::platform;

namespace
{
bool isLoaded(const char* library)
{
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// True when a Mesa driver ("<name>_dri.so") is among the loaded objects.
bool mesaDriverLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* result) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const std::string tail = "_dri.so";
            if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
                *static_cast<bool*>(result) = true;
            return 0;
        },
        &found);
    return found;
}
} // namespace

// A video start for OpenGL loads the libraries the first OpenGL window
// loads, ends its worker with the video part and leaves nothing of SDL
// running; a window made later finds them and opens.
TEST(GLLibraryPreload, VideoStartForOpenGLLoadsTheLibrariesAndShutsDownWhole)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs an X display";
    ASSERT_FALSE(isLoaded("libGL.so.1")) << "this test needs a process that has not loaded OpenGL";

    ASSERT_TRUE(initVideo(true)) << getLastError();
    shutdownVideo();
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_EVERYTHING));
    EXPECT_TRUE(isLoaded("libGL.so.1"));
    EXPECT_TRUE(isLoaded("libGLX_mesa.so.0"));
    EXPECT_TRUE(mesaDriverLoaded());

    // Started again (the libraries are not loaded a second time), with an
    // OpenGL window this time.
    ASSERT_TRUE(initVideo(true)) << getLastError();
    SWindowDescription description;
    description.width = 64;
    description.height = 48;
    description.opengl = true;
    CWindow* window = CWindow::create(description);
    EXPECT_NE(nullptr, window) << getLastError();
    delete window;
    shutdownVideo();
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_EVERYTHING));
}

// Without OpenGL to come nothing is loaded ahead.
TEST(GLLibraryPreload, VideoStartWithoutOpenGLLoadsNothingAhead)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(initVideo()) << getLastError();
    shutdownVideo();
    EXPECT_FALSE(isLoaded("libGLX_mesa.so.0"));
    EXPECT_FALSE(mesaDriverLoaded());
}
