#pragma once

#include "engine/core/Types.h"

namespace ketra::video
{
// Shared by a driver and its textures, which may be released after the
// driver: a texture reaches its driver through it only while the driver
// still exists.  The driver clears `driver` when it goes.
template <class TDriver>
class TDriverLink
{
public:
    explicit TDriverLink(TDriver* owner) : driver(owner) {}
    TDriverLink(const TDriverLink&) = delete;
    TDriverLink& operator=(const TDriverLink&) = delete;

    void grab() { ++m_references; } // the count itself, which ref_ptr uses
    void drop()                     // the count itself, which ref_ptr uses
    {
        if (--m_references == 0)
            delete this;
    }

    // Null once the driver is gone.
    TDriver* driver;

private:
    s32 m_references = 1;
};
} // namespace ketra::video
