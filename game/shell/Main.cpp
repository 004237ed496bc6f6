// Program entry of the game.  The engine is being built bottom-up; until the
// game controller exists this reports what the program can do so far.
#include <cstdio>

#include "engine/core/String.h"

int main(int, char**)
{
    ketra::core::stringc text("Ketra Game Engine version 0.9.5");
    std::printf("%s\nThe game itself is not built yet: only the engine's foundation exists.\n", text.c_str());
    return 0;
}
