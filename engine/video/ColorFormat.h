#pragma once

#include "engine/core/Types.h"

namespace ketra::video
{
// Pixel formats of images and textures.  The first five are the formats an
// image in main memory can have; the floating-point ones serve only
// render-target textures.
enum EColorFormat : s32
{
    ECF_A1R5G5B5 = 0,      // 16-bit word: alpha bit 15, red 10-14, green 5-9, blue 0-4
    ECF_A4R4G4B4 = 1,      // 16-bit word: alpha 12-15, red 8-11, green 4-7, blue 0-3
    ECF_R5G6B5 = 2,        // 16-bit word: red 11-15, green 5-10, blue 0-4
    ECF_R8G8B8 = 3,        // three bytes: red, green, blue
    ECF_A8R8G8B8 = 4,      // 32-bit word: alpha 24-31, red 16-23, green 8-15, blue 0-7
    ECF_R16F = 5,          // 16-bit float channels
    ECF_G16R16F = 6,
    ECF_A16B16G16R16F = 7,
    ECF_R32F = 8,          // 32-bit float channels
    ECF_G32R32F = 9,
    ECF_A32B32G32R32F = 10,
};

// Bits per pixel of the five image formats; 0 for any other format.
inline u32 getBitsPerPixelFromFormat(EColorFormat format)
{
    switch (format)
    {
    case ECF_A1R5G5B5:
    case ECF_A4R4G4B4:
    case ECF_R5G6B5:
        return 16;
    case ECF_R8G8B8:
        return 24;
    case ECF_A8R8G8B8:
        return 32;
    default:
        return 0;
    }
}
} // namespace ketra::video
