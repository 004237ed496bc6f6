#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace game
{
// The command-line word that chooses the video driver the game starts on:
// "--video-driver=opengl" (the default), "--video-driver=direct3d9" or
// "--video-driver=direct3d8".  Other words change nothing.
extern const char16_t* const kVideoDriverOption;

// The driver type named by the words after the program's own (the first
// one); the last word of the option counts.  An unknown name is logged and
// leaves the type as it was.
ketra::u32 chooseVideoDriver(const ketra::core::array<ketra::core::stringw>& words, ketra::u32 defaultType);
} // namespace game
