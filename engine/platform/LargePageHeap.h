#pragma once

namespace ketra::platform
{
// Makes the calling thread's heap hand out its large blocks (decoded
// pictures, the video driver's textures and frame buffers) from memory the
// system may back with large pages: a full-screen picture then costs a few
// page faults instead of about a thousand.  Blocks below 32 MiB come from the
// heap from then on, and up to 64 MiB of free heap is kept for reuse rather
// than handed back.  Done once per process as the display is started
// (initVideo, on the thread that then makes the windows and the video
// driver); where the system offers no large pages nothing changes.
void prepareHeapForLargeBlocks();

// The same for the heap of the calling thread, once per thread: for
// workers that make large blocks of their own (pictures decoded ahead).
// The C library gives each such thread a heap of its own, which the call
// above, made on another thread, does not reach.
void prepareThreadHeapForLargeBlocks();
} // namespace ketra::platform
