#include "tools/level-explorer/ChildHeap.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The address sanitizer brings its own operator new and delete: with it the
// explorer keeps them, and a forked process allocates as any other.
#if defined(__SANITIZE_ADDRESS__)
#define KETRA_OWN_CHILD_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KETRA_OWN_CHILD_HEAP 0
#endif
#endif
#ifndef KETRA_OWN_CHILD_HEAP
#define KETRA_OWN_CHILD_HEAP 1
#endif

namespace game::runner
{
namespace childheap
{
// The region is reserved whole and opened for writing a step at a time.
#if KETRA_OWN_CHILD_HEAP
constexpr size_t kReserve = size_t{64} << 30;
constexpr size_t kHugePage = size_t{2} << 20;
#endif
constexpr size_t kOpenStep = size_t{32} << 20;
// Each block starts with a header of this size, which keeps the memory
// handed out aligned as the general allocator aligns it.
constexpr size_t kHeader = 16;
// Sizes up to 16 * kSmallClasses bytes go by steps of 16 bytes, larger ones
// by powers of two.
constexpr size_t kSmallClasses = 64;
constexpr size_t kClasses = kSmallClasses + 40;

struct SFreeBlock
{
    SFreeBlock* next;
};

struct SChildHeap
{
    bool active = false;
    char* base = nullptr;
    char* open = nullptr;  // the end of the part open for writing
    char* bump = nullptr;  // the end of the part handed out
    char* limit = nullptr; // the end of the reservation
    SFreeBlock* freed[kClasses] = {};
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
};

SChildHeap g_heap;

// The class of a request and the bytes a block of it holds.
size_t classOf(size_t bytes, size_t& capacity)
{
    if (bytes <= 16 * kSmallClasses)
    {
        capacity = bytes <= 16 ? 16 : (bytes + 15) & ~size_t{15};
        return capacity / 16 - 1;
    }
    size_t shift = 11;
    while ((size_t{1} << shift) < bytes)
        ++shift;
    capacity = size_t{1} << shift;
    return kSmallClasses + (shift - 11);
}

struct SLock
{
    SLock()
    {
        while (g_heap.busy.test_and_set(std::memory_order_acquire))
        {
        }
    }
    ~SLock() { g_heap.busy.clear(std::memory_order_release); }
    SLock(const SLock&) = delete;
    SLock& operator=(const SLock&) = delete;
};

// A block from the region, or null when it is full.
void* takeFromRegion(size_t bytes)
{
    size_t capacity = 0;
    const size_t kind = classOf(bytes, capacity);
    if (kind >= kClasses)
        return nullptr;
    SLock lock;
    if (SFreeBlock* block = g_heap.freed[kind])
    {
        g_heap.freed[kind] = block->next;
        return block;
    }
    const size_t whole = kHeader + capacity;
    if (whole > static_cast<size_t>(g_heap.limit - g_heap.bump))
        return nullptr;
    char* const end = g_heap.bump + whole;
    if (end > g_heap.open)
    {
        const size_t more = (static_cast<size_t>(end - g_heap.open) + kOpenStep - 1) / kOpenStep * kOpenStep;
        const size_t granted = std::min(more, static_cast<size_t>(g_heap.limit - g_heap.open));
        if (mprotect(g_heap.open, granted, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        g_heap.open += granted;
        if (end > g_heap.open)
            return nullptr;
    }
    auto* header = reinterpret_cast<size_t*>(g_heap.bump);
    header[0] = kind;
    g_heap.bump = end;
    return g_heap.bump - capacity;
}

bool ownBlock(const void* pointer)
{
    const char* const at = static_cast<const char*>(pointer);
    return at >= g_heap.base && at < g_heap.bump;
}

void giveBack(void* pointer)
{
    const size_t kind = *reinterpret_cast<const size_t*>(static_cast<char*>(pointer) - kHeader);
    SLock lock;
    auto* block = static_cast<SFreeBlock*>(pointer);
    block->next = g_heap.freed[kind];
    g_heap.freed[kind] = block;
}

void* allocate(size_t bytes)
{
    if (g_heap.active)
        if (void* block = takeFromRegion(bytes))
            return block;
    // The general allocator: before the region, or once it is full.
    return std::malloc(bytes ? bytes : 1);
}

void release(void* pointer)
{
    if (!pointer)
        return;
    if (!g_heap.active)
    {
        std::free(pointer);
        return;
    }
    // Memory the process was forked with stays as it lies.
    if (ownBlock(pointer))
        giveBack(pointer);
}
} // namespace childheap

using namespace childheap;

void enterChildHeap()
{
#if KETRA_OWN_CHILD_HEAP
    void* reserved = mmap(nullptr, kReserve + kHugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    char* const base = reinterpret_cast<char*>((start + kHugePage - 1) & ~(kHugePage - 1));
    // Opened in large pages: a fault each 2 MB instead of each 4 kB.
    madvise(base, kReserve, MADV_HUGEPAGE);
    g_heap.base = base;
    g_heap.open = base;
    g_heap.bump = base;
    g_heap.limit = base + kReserve;
    for (SFreeBlock*& list : g_heap.freed)
        list = nullptr;
    g_heap.busy.clear();
    g_heap.active = true;
#endif
}

bool inChildHeap()
{
    return g_heap.active;
}

size_t childHeapBytes()
{
    return static_cast<size_t>(g_heap.bump - g_heap.base);
}
} // namespace game::runner

#if KETRA_OWN_CHILD_HEAP
// The program's operator new and delete: the general allocator until
// enterChildHeap, then the region (the forms taking an alignment keep the
// library's own, which go to the general allocator).
void* operator new(std::size_t bytes)
{
    void* block = game::runner::childheap::allocate(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* operator new[](std::size_t bytes)
{
    return operator new(bytes);
}

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return game::runner::childheap::allocate(bytes);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return game::runner::childheap::allocate(bytes);
}

void operator delete(void* pointer) noexcept
{
    game::runner::childheap::release(pointer);
}

void operator delete[](void* pointer) noexcept
{
    game::runner::childheap::release(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    game::runner::childheap::release(pointer);
}

void operator delete[](void* pointer, std::size_t) noexcept
{
    game::runner::childheap::release(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    game::runner::childheap::release(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    game::runner::childheap::release(pointer);
}
#endif
