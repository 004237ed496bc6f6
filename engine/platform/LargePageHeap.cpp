#include "engine/platform/LargePageHeap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KETRA_CHECKED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KETRA_CHECKED_HEAP 1
#endif
#endif
#if defined(KETRA_CHECKED_HEAP)
#include <sanitizer/allocator_interface.h>
#endif

namespace ketra::platform
{
namespace
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
constexpr std::size_t kLargePage = std::size_t(2) << 20;
#if !defined(KETRA_CHECKED_HEAP)
// The C library's upper limit for blocks it takes from the heap.
constexpr std::size_t kLargestHeapBlock = std::size_t(32) << 20;
constexpr std::size_t kKeptFree = std::size_t(64) << 20;

// Raises the C library's limits once per process; false when refused.
bool raiseHeapLimits()
{
    static const bool raised = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock)) != 0 &&
                               mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFree)) != 0;
    return raised;
}

// Grows the calling thread's heap by one block, marks its whole large
// pages, and gives it back: it stays as the heap's free top, where the next
// large blocks are cut from.
void markHeapTop()
{
    const std::size_t size = kLargestHeapBlock - kLargePage;
    void* block = std::malloc(size);
    if (!block)
        return;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (first + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (first + size) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    std::free(block);
}
#else
// Under the address checker its allocator stands in for the C library's:
// the C library's limits mean nothing to it, and it maps every large block afresh
// and unmaps it when freed, so each 4 KB of a picture or texture costs a
// page fault every time.  Each large block it hands out is marked as it
// comes (before anyone has touched its pages), so that its whole large
// pages are faulted in one at a time.
void markLargeBlock(const volatile void* address, std::size_t size)
{
    if (size < kLargePage)
        return;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t start = (first + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (first + size) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The allocator takes its hooks in pairs; a free needs nothing.
void noteFree(const volatile void*) {}

void markCheckedHeap()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(markLargeBlock, noteFree) != 0;
    (void)installed;
}
#endif
#endif
} // namespace

void prepareHeapForLargeBlocks()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
#if defined(KETRA_CHECKED_HEAP)
    markCheckedHeap();
#else
    static std::once_flag once;
    std::call_once(once, [] {
        if (raiseHeapLimits())
            markHeapTop();
    });
#endif
#endif
}

void prepareThreadHeapForLargeBlocks()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
#if defined(KETRA_CHECKED_HEAP)
    markCheckedHeap();
#else
    thread_local bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (raiseHeapLimits())
        markHeapTop();
#endif
#endif
}
} // namespace ketra::platform
