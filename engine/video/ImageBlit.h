#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/video/ImageBuffer.h"

namespace ketra::video
{
// One rectangle of work for a blit routine: both pointers sit on the first
// pixel of the clipped rectangle.
struct SBlitJob
{
    s32 width = 0;
    s32 height = 0;
    const u8* source = nullptr; // null for fills
    u32 sourcePitch = 0;
    u8* target = nullptr;
    u32 targetPitch = 0;
    u32 bytesPerPixel = 0; // of the target
    u32 color = 0;
};

using BlitRoutine = void (*)(const SBlitJob& job);

// The routine for an operation between a target format and a source format
// (-1 for no source); null when the pair has none.
BlitRoutine findBlitRoutine(EBlitOp op, s32 targetFormat, s32 sourceFormat);

// Runs an operation over the source rectangle (default: the whole source)
// placed at the position (default 0, 0) of the target, clipped to the clip
// rectangle (default: the whole target).  The clip never reaches outside
// the target and the source rectangle never outside the source.  False,
// without a log line, when there is no routine or nothing is left after
// clipping.
bool blit(EBlitOp op, CImageBuffer* target, const core::recti* targetClip, const core::position2di* position,
          const CImageBuffer* source, const core::recti* sourceRect, u32 color);
} // namespace ketra::video
