#pragma once

#include "engine/core/Types.h"
#include "engine/video/ColorFormat.h"

namespace ketra::video
{
// Bits per pixel of the five image formats; 0 for any other format.
u32 getBitsPerPixelFromFormat(EColorFormat format);

// Single colours.  A 32-bit colour is the A8R8G8B8 word; 16-bit pixels are
// the words of their formats.  Reductions keep the high bits of each channel.
u16 toA1R5G5B5(u32 color);
u16 toA4R4G4B4(u32 color);
u16 toR5G6B5(u32 color);
u32 fromA1R5G5B5(u16 pixel); // 5-bit channels expand with bit replication
u32 fromA4R4G4B4(u16 pixel);
u32 fromR5G6B5(u16 pixel); // plain shifts, alpha 255

// Runs of pixels between the image formats.  Memory layouts: 16-bit pixels
// are little-endian words, A8R8G8B8 pixels little-endian 32-bit words (bytes
// blue, green, red, alpha), R8G8B8 pixels three bytes red, green, blue.
// Neither pointer needs any alignment.
void convertA1R5G5B5toR5G6B5(const void* in, s32 count, void* out);
void convertA1R5G5B5toR8G8B8(const void* in, s32 count, void* out); // plain shifts
void convertA1R5G5B5toA8R8G8B8(const void* in, s32 count, void* out);
void convertR5G6B5toA1R5G5B5(const void* in, s32 count, void* out);
void convertR5G6B5toR8G8B8(const void* in, s32 count, void* out);
void convertR5G6B5toA8R8G8B8(const void* in, s32 count, void* out);
void convertR8G8B8toA1R5G5B5(const void* in, s32 count, void* out);
void convertR8G8B8toR5G6B5(const void* in, s32 count, void* out);
void convertR8G8B8toA8R8G8B8(const void* in, s32 count, void* out);
void convertA8R8G8B8toA1R5G5B5(const void* in, s32 count, void* out);
void convertA8R8G8B8toA4R4G4B4(const void* in, s32 count, void* out);
void convertA8R8G8B8toR5G6B5(const void* in, s32 count, void* out);
void convertA8R8G8B8toR8G8B8(const void* in, s32 count, void* out);

// Converts count pixels from one format to another (a copy for equal
// formats).  Pairs without a routine (A4R4G4B4 is reached only from
// A8R8G8B8 and converts to nothing) leave the target untouched, log a
// warning and answer false, as do formats outside the five; null pointers
// answer false without a log line.
bool convertPixels(const void* source, EColorFormat sourceFormat, s32 count, void* target,
                   EColorFormat targetFormat);

// True when convertPixels has a routine (or a copy) for the pair.
bool canConvertPixels(EColorFormat sourceFormat, EColorFormat targetFormat);
} // namespace ketra::video
