#pragma once

#include "engine/core/Types.h"

namespace ketra
{
// Base of almost every engine and game object: the count starts at 1 (the
// creator's reference), grab adds one and drop deletes the object at zero.
// Counts are plain integers; objects are used from one thread.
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
