#pragma once

#include <cstddef>
#include <utility>

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"

namespace ketra::core
{
// Holds one reference to a reference-counted object: copying grabs, destruction
// and reassignment drop.  Objects made with `new` or by a factory come with
// their creator's reference, which `adopt` takes over without a grab; a plain
// pointer given to the constructor or to `reset` is grabbed.
//
//     auto node = core::ref_ptr<CSpriteNode>::adopt(new CSpriteNode());
//     parent->addChild(node.get());          // the parent takes its own reference
//
// `release` hands the reference to the caller (who must drop it later), for
// the places where ownership leaves on purpose.
template <class T>
class ref_ptr
{
public:
    ref_ptr() noexcept = default;
    ref_ptr(std::nullptr_t) noexcept {}

    // Shares the object: grabs it.
    explicit ref_ptr(T* object) noexcept : m_object(object)
    {
        if (m_object)
            m_object->grab();
    }

    ref_ptr(const ref_ptr& other) noexcept : ref_ptr(other.m_object) {}
    ref_ptr(ref_ptr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}

    template <class U>
    ref_ptr(const ref_ptr<U>& other) noexcept : ref_ptr(static_cast<T*>(other.get()))
    {
    }

    template <class U>
    ref_ptr(ref_ptr<U>&& other) noexcept : m_object(other.release())
    {
    }

    ~ref_ptr()
    {
        if (m_object)
            m_object->drop();
    }

    // Takes over a reference the caller already owns (a creation reference).
    [[nodiscard]] static ref_ptr adopt(T* object) noexcept
    {
        ref_ptr result;
        result.m_object = object;
        return result;
    }

    ref_ptr& operator=(const ref_ptr& other) noexcept
    {
        reset(other.m_object);
        return *this;
    }

    ref_ptr& operator=(ref_ptr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = std::exchange(m_object, std::exchange(other.m_object, nullptr));
            if (old)
                old->drop();
        }
        return *this;
    }

    ref_ptr& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    // Holds `object` (grabbed) instead of the current one.  The new object is
    // grabbed before the old is dropped, so resetting to an object the old one
    // owns is safe.
    void reset(T* object = nullptr) noexcept
    {
        if (object)
            object->grab();
        T* old = std::exchange(m_object, object);
        if (old)
            old->drop();
    }

    // Like reset, but takes over the caller's reference instead of grabbing.
    void adoptReset(T* object) noexcept
    {
        T* old = std::exchange(m_object, object);
        if (old)
            old->drop();
    }

    // Gives up the reference without dropping it; the caller owns it now.
    [[nodiscard]] T* release() noexcept { return std::exchange(m_object, nullptr); }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    friend bool operator==(const ref_ptr& a, const ref_ptr& b) noexcept { return a.m_object == b.m_object; }
    friend bool operator==(const ref_ptr& a, const T* b) noexcept { return a.m_object == b; }
    friend bool operator==(const ref_ptr& a, std::nullptr_t) noexcept { return a.m_object == nullptr; }

private:
    T* m_object = nullptr;
};

// A holder for a fresh object: takes over its creation reference.
template <class T>
[[nodiscard]] ref_ptr<T> adopt(T* object) noexcept
{
    return ref_ptr<T>::adopt(object);
}

// A holder that shares an existing object: grabs it.
template <class T>
[[nodiscard]] ref_ptr<T> share(T* object) noexcept
{
    return ref_ptr<T>(object);
}

// Holders for every object of a list, for walks whose callbacks may release
// the objects (or change the list) on the way.
template <class T>
[[nodiscard]] array<ref_ptr<T>> shareAll(const array<T*>& objects)
{
    array<ref_ptr<T>> held;
    held.reallocate(objects.size());
    for (u32 i = 0; i < objects.size(); ++i)
        held.push_back(ref_ptr<T>(objects[i]));
    return held;
}
} // namespace ketra::core
