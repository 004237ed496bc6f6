#pragma once

#include "engine/core/Types.h"

namespace ketra
{
// Base of almost every engine and game object: the count starts at 1 (the
// creator's reference), grab adds one and drop deletes the object at zero.
// Counts are plain integers; objects are used from one thread.
//
// Who owns what, throughout the engine and the game:
// - `new` and functions named create* hand out a new reference the caller
//   owns: take it into a holder with `core::adopt` (or drop it).
// - Functions named get* (and find*) lend: the caller grabs to keep.
// - Holders are `core::ref_ptr` (RefPtr.h): owning members and lists are
//   ref_ptr or arrays of ref_ptr; a function answering a ref_ptr hands over
//   that holder's reference.  A temporary hold over a call that may release
//   the object is `core::share` (`core::shareAll` for a list).
// - Raw pointers borrow.  grab and drop by hand remain only in the core,
//   where a reference crosses a line a holder cannot (an atomic, a task
//   list that forgets a dying entry); the holders check
//   (cmake/CheckHolders.cmake) finds a hand-made drop anywhere else.
class IReferenceCounted
{
public:
    IReferenceCounted() = default;
    IReferenceCounted(const IReferenceCounted&) : m_referenceCounter(1) {}
    IReferenceCounted& operator=(const IReferenceCounted&) { return *this; }
    virtual ~IReferenceCounted() = default;

    void grab() const { ++m_referenceCounter; }

    bool drop() const
    {
        if (--m_referenceCounter == 0)
        {
            delete this;
            return true;
        }
        return false;
    }

    s32 getReferenceCount() const { return m_referenceCounter; }

private:
    mutable s32 m_referenceCounter = 1;
};

// Grabs an object when the pointer is set; answers the pointer.
template <class T>
inline T* grabIfNotNull(T* object)
{
    if (object)
        object->grab();
    return object;
}

// Drops an object when the pointer is set and clears the pointer.
template <class T>
inline void dropAndClear(T*& object)
{
    if (object)
    {
        T* old = object;
        object = nullptr;
        old->drop();
    }
}
} // namespace ketra
