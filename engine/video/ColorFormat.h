#pragma once

#include "engine/core/Types.h"

namespace ketra::video
{
// Pixel formats of images and textures.  The first five are the formats of
// images in memory; the floating-point ones are only accepted for
// render-target textures.
enum EColorFormat : s32
{
    ECF_A1R5G5B5 = 0,
    ECF_A4R4G4B4 = 1,
    ECF_R5G6B5 = 2,
    ECF_R8G8B8 = 3,
    ECF_A8R8G8B8 = 4,
    ECF_R16F = 5,
    ECF_G16R16F = 6,
    ECF_A16B16G16R16F = 7,
    ECF_R32F = 8,
    ECF_G32R32F = 9,
    ECF_A32B32G32R32F = 10,
    // Asks a render target for the screen's own format.
    ECF_UNKNOWN = 12,
};
} // namespace ketra::video
