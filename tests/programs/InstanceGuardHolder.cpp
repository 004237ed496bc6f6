// Holds the single-instance guard the way the game does (a static object
// built before main).  Prints "second" and ends with 0 when another instance
// holds it; otherwise prints "holding" (or "unguarded" when the guard could
// not be made), stores the window id given as the first argument and waits
// until its standard input closes.
#include <cstdio>
#include <cstdlib>

#include "engine/device/SingleInstanceGuard.h"

static ketra::CSingleInstanceGuard g_guard("VediZazida Instance");

int main(int argc, char** argv)
{
    if (g_guard.isAnotherInstanceRunning())
    {
        std::puts("second");
        return 0;
    }
    if (argc > 1)
        g_guard.setWindowHandle(std::strtoull(argv[1], nullptr, 10));
    std::puts(g_guard.isHeld() ? "holding" : "unguarded");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF)
    {
    }
    return 0;
}
