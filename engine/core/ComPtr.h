#pragma once

#include <cstddef>
#include <utility>

namespace ketra::core
{
// Holds one reference to an object counted through addRef and release (the
// objects of the Direct3D-shaped layer): copying adds a reference,
// destruction and reassignment release it.  A call that hands out a new
// reference through an out-parameter (create..., get...) writes it straight
// into the holder through `put`:
//
//     core::com_ptr<ISurface> surface;
//     if (!failed(texture->getSurfaceLevel(0, surface.put())))
//         surface->getDesc(&desc);           // released with the holder
//
// `share` holds an object lent as a plain pointer (adding a reference),
// `adopt` one whose reference the caller owns; `copyTo` hands a new
// reference out through an out-parameter and `detach` gives up the holder's
// own to the caller.
template <class T>
class com_ptr
{
public:
    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}
    com_ptr(const com_ptr& other) noexcept : m_object(other.m_object)
    {
        if (m_object)
            m_object->addRef();
    }
    com_ptr(com_ptr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~com_ptr() { reset(); }

    // The new object is held before the old is released.
    com_ptr& operator=(com_ptr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Holds an object whose reference the caller owns, without adding one.
    [[nodiscard]] static com_ptr adopt(T* object) noexcept
    {
        com_ptr result;
        result.m_object = object;
        return result;
    }

    // Holds a lent object: adds a reference.
    [[nodiscard]] static com_ptr share(T* object) noexcept
    {
        com_ptr result;
        result.m_object = object;
        if (object)
            object->addRef();
        return result;
    }

    // Releases the object held, if any.
    void reset() noexcept
    {
        if (T* old = std::exchange(m_object, nullptr))
            old->release();
    }

    // Releases the object held and answers where a call that hands out a
    // reference writes it.
    [[nodiscard]] T** put() noexcept
    {
        reset();
        return &m_object;
    }

    // Writes a new reference to the object held (or null) to `out`.
    template <class U>
    void copyTo(U** out) const noexcept
    {
        if (m_object)
            m_object->addRef();
        *out = m_object;
    }

    // Gives up the reference without releasing it; the caller owns it now.
    [[nodiscard]] T* detach() noexcept { return std::exchange(m_object, nullptr); }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    friend bool operator==(const com_ptr& a, const T* b) noexcept { return a.m_object == b; }

private:
    T* m_object = nullptr;
};
} // namespace ketra::core
