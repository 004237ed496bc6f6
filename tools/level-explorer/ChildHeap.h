#pragma once
// The memory of a process the explorer forks to play a line on.
//
// A forked process shares every page of the one it was forked from until it
// writes to it; the first write to each shared page costs a copy and a fault
// (tens of microseconds each on a virtual machine).  The general allocator
// writes to pages all over the inherited heap: it hands out chunks freed
// before the fork, links freed chunks into lists through their neighbours
// and merges them.  A line's process lives for seconds and ends without
// freeing, so from enterChildHeap on it takes what it allocates with
// operator new from a region of its own, packed, and reuses what it frees of
// it; what it frees of the memory it was forked with is left where it lies
// (nothing is written there).  Only the explorer's own program does this (a
// build with the address sanitizer keeps the sanitizer's allocator).

#include <cstddef>

namespace game::runner
{
// Called first thing in a freshly forked process (one thread): operator new
// serves it from a region of its own from now on.  In a process forked from
// one that called it, it starts another region (the forking process's
// region is left alone, as the rest of the inherited memory is).
void enterChildHeap();

// Whether this process allocates from a region of its own, and how many
// bytes of it are handed out or kept for reuse (for the tests).
bool inChildHeap();
size_t childHeapBytes();
} // namespace game::runner
