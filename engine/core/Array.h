#pragma once

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/Types.h"

namespace ketra::core
{
// Growable array.  Grows to used + 1 plus 5 while the capacity is under 5,
// plus used while it is under 500 and plus a quarter of used above that
// (capacities 6, 13, 27, 55, 111, ... when pushing one by one).  Indices are
// not checked: callers keep index < size().
template <class T>
class array
{
public:
    array() = default;

    explicit array(u32 startCount) { reallocate(startCount); }

    array(const array& other) { *this = other; }

    array(array&& other) noexcept
        : m_data(other.m_data), m_allocated(other.m_allocated), m_used(other.m_used),
          m_ownsData(other.m_ownsData), m_sorted(other.m_sorted)
    {
        other.m_data = nullptr;
        other.m_allocated = other.m_used = 0;
        other.m_ownsData = false;
        other.m_sorted = true;
    }

    ~array() { clear(); }

    array& operator=(const array& other)
    {
        if (this == &other)
            return *this;
        clear();
        if (other.m_allocated)
        {
            m_data = static_cast<T*>(::operator new(sizeof(T) * other.m_allocated));
            m_ownsData = true;
        }
        m_used = other.m_used;
        m_allocated = other.m_allocated;
        m_sorted = other.m_sorted;
        for (u32 i = 0; i < m_used; ++i)
            new (&m_data[i]) T(other.m_data[i]);
        return *this;
    }

    array& operator=(array&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            std::swap(m_data, other.m_data);
            std::swap(m_allocated, other.m_allocated);
            std::swap(m_used, other.m_used);
            std::swap(m_ownsData, other.m_ownsData);
            std::swap(m_sorted, other.m_sorted);
        }
        return *this;
    }

    bool operator==(const array& other) const
    {
        if (m_used != other.m_used)
            return false;
        for (u32 i = 0; i < m_used; ++i)
            if (!(m_data[i] == other.m_data[i]))
                return false;
        return true;
    }
    bool operator!=(const array& other) const { return !(*this == other); }

    // New storage for n elements; the elements that fit are kept.
    void reallocate(u32 newSize)
    {
        T* old = m_data;
        T* fresh = newSize ? static_cast<T*>(::operator new(sizeof(T) * newSize)) : nullptr;
        const u32 keep = m_used < newSize ? m_used : newSize;
        for (u32 i = 0; i < keep; ++i)
            new (&fresh[i]) T(old[i]);
        if (m_ownsData && old)
        {
            for (u32 i = 0; i < m_used; ++i)
                old[i].~T();
            ::operator delete(old);
        }
        m_data = fresh;
        m_allocated = newSize;
        if (newSize < m_used)
            m_used = newSize;
        m_ownsData = true;
    }

    void push_back(const T& element)
    {
        // Room left and an element from elsewhere: constructed in place.
        if (m_used < m_allocated && !(&element >= m_data && &element < m_data + m_used))
        {
            new (&m_data[m_used]) T(element);
            ++m_used;
            m_sorted = false;
            return;
        }
        insert(element, m_used);
    }
    void push_front(const T& element) { insert(element, 0); }

    // Constructs an element at the end from the arguments (braces for
    // aggregates); grows as push_back does.
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_used < m_allocated) [[likely]]
        {
            construct(&m_data[m_used], std::forward<Args>(args)...);
            m_sorted = false;
            return m_data[m_used++];
        }
        return emplaceGrowing(make(std::forward<Args>(args)...));
    }

    void insert(const T& element, u32 index = 0)
    {
        if (m_used + 1 > m_allocated)
        {
            // The element may live inside this array.
            const T copy(element);
            reallocate(m_used + 1 + growth());
            insertShifted(copy, index);
        }
        else if (&element >= m_data && &element < m_data + m_used)
        {
            const T copy(element);
            insertShifted(copy, index);
        }
        else
            insertShifted(element, index);
        m_sorted = false;
        ++m_used;
    }

    void clear()
    {
        if (m_ownsData && m_data)
        {
            for (u32 i = 0; i < m_used; ++i)
                m_data[i].~T();
            ::operator delete(m_data);
        }
        m_data = nullptr;
        m_used = m_allocated = 0;
        m_ownsData = false;
        m_sorted = true;
    }

    // Uses foreign storage that the array will not free.
    void set_pointer(T* newPointer, u32 size, bool sorted = false)
    {
        clear();
        m_data = newPointer;
        m_allocated = m_used = size;
        m_sorted = sorted;
        m_ownsData = false;
    }

    // Grows the storage when needed, then sets the number of elements
    // (new elements are default-constructed, removed ones destroyed).
    void set_used(u32 usedNow)
    {
        if (m_allocated < usedNow)
            reallocate(usedNow);
        for (u32 i = m_used; i < usedNow; ++i)
            new (&m_data[i]) T();
        for (u32 i = usedNow; i < m_used; ++i)
            m_data[i].~T();
        m_used = usedNow;
    }

    // For elements built in place in the storage past size() (reserved with
    // reallocate): the first usedNow elements are taken as they are, none is
    // constructed or destroyed.  Only for elements with nothing to destroy.
    void set_used_built(u32 usedNow)
    {
        static_assert(std::is_trivially_destructible_v<T>);
        m_used = usedNow;
        m_sorted = false;
    }

    T& operator[](u32 index) { return m_data[index]; }
    const T& operator[](u32 index) const { return m_data[index]; }
    T& getLast() { return m_data[m_used - 1]; }
    const T& getLast() const { return m_data[m_used - 1]; }
    T* pointer() { return m_data; }
    const T* const_pointer() const { return m_data; }
    u32 size() const { return m_used; }
    u32 allocated_size() const { return m_allocated; }
    bool empty() const { return m_used == 0; }
    bool isSorted() const { return m_sorted; }

    T* begin() { return m_data; }
    T* end() { return m_data + m_used; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_used; }

    // Removes the element at index keeping the order of the others.
    void erase(u32 index)
    {
        for (u32 i = index + 1; i < m_used; ++i)
            m_data[i - 1] = m_data[i];
        m_data[m_used - 1].~T();
        --m_used;
    }

    // Removes count elements from index keeping the order of the others.
    void erase(u32 index, u32 count)
    {
        if (index >= m_used || count == 0)
            return;
        if (count > m_used - index)
            count = m_used - index;
        for (u32 i = index + count; i < m_used; ++i)
            m_data[i - count] = m_data[i];
        for (u32 i = m_used - count; i < m_used; ++i)
            m_data[i].~T();
        m_used -= count;
    }

    // Moves the last element into the gap.
    void eraseUnordered(u32 index)
    {
        if (index + 1 != m_used)
            m_data[index] = m_data[m_used - 1];
        m_data[m_used - 1].~T();
        --m_used;
        m_sorted = false;
    }

    // Heap sort into ascending order of operator<.
    void sort()
    {
        if (m_sorted || m_used < 2)
        {
            m_sorted = true;
            return;
        }
        // Heap positions are counted from 1.
        const s32 size = static_cast<s32>(m_used);
        for (s32 i = (size - 1) / 2 + 1; i >= 1; --i)
            sink(m_data, i, size);
        for (s32 i = size; i > 1; --i)
        {
            swapElements(m_data[0], m_data[i - 1]);
            sink(m_data, 1, i - 1);
        }
        m_sorted = true;
    }

    // Sorts into ascending order of operator<; elements that are neither
    // less nor greater than each other keep their order.
    void sortStable()
    {
        if (!m_sorted && m_used > 1)
            std::stable_sort(m_data, m_data + m_used);
        m_sorted = true;
    }

    // Index of an element equal to the given one, or -1.
    s32 linear_search(const T& element) const
    {
        for (u32 i = 0; i < m_used; ++i)
            if (element == m_data[i])
                return static_cast<s32>(i);
        return -1;
    }

    s32 linear_reverse_search(const T& element) const
    {
        for (s32 i = static_cast<s32>(m_used) - 1; i >= 0; --i)
            if (m_data[i] == element)
                return i;
        return -1;
    }

    // Sorts when needed, then searches by halving; -1 when absent.
    s32 binary_search(const T& element)
    {
        sort();
        s32 lo = 0;
        s32 hi = static_cast<s32>(m_used) - 1;
        while (lo <= hi)
        {
            const s32 mid = (lo + hi) / 2;
            if (element < m_data[mid])
                hi = mid - 1;
            else if (m_data[mid] < element)
                lo = mid + 1;
            else
                return mid;
        }
        return -1;
    }

private:
    // Room added beyond the one new element when the storage is full.
    u32 growth() const
    {
        if (m_allocated < 5)
            return 5;
        if (m_allocated < 500)
            return m_used;
        return m_used / 4;
    }

    // The rare full case of emplace_back, kept out of line; the element is
    // built before the storage moves since the arguments may refer to it.
    [[gnu::noinline]] T& emplaceGrowing(T&& element)
    {
        reallocate(m_used + 1 + growth());
        new (&m_data[m_used]) T(std::move(element));
        m_sorted = false;
        return m_data[m_used++];
    }

    template <class... Args>
    static void construct(T* at, Args&&... args)
    {
        if constexpr (std::is_constructible_v<T, Args...>)
            new (at) T(std::forward<Args>(args)...);
        else
            new (at) T{std::forward<Args>(args)...};
    }

    template <class... Args>
    static T make(Args&&... args)
    {
        if constexpr (std::is_constructible_v<T, Args...>)
            return T(std::forward<Args>(args)...);
        else
            return T{std::forward<Args>(args)...};
    }

    void insertShifted(const T& element, u32 index)
    {
        if (index < m_used)
        {
            new (&m_data[m_used]) T(m_data[m_used - 1]);
            for (u32 i = m_used - 1; i > index; --i)
                m_data[i] = m_data[i - 1];
            m_data[index] = element;
        }
        else
            new (&m_data[m_used]) T(element);
    }

    static void swapElements(T& a, T& b)
    {
        T t(a);
        a = b;
        b = t;
    }

    // Sinks heap position `element` (1-based) within positions 1..max.
    static void sink(T* data, s32 element, s32 max)
    {
        while (element * 2 <= max)
        {
            s32 child = element * 2;
            if (child + 1 <= max && data[child - 1] < data[child])
                ++child;
            if (data[element - 1] < data[child - 1])
            {
                swapElements(data[child - 1], data[element - 1]);
                element = child;
            }
            else
                return;
        }
    }

    T* m_data = nullptr;
    u32 m_allocated = 0;
    u32 m_used = 0;
    bool m_ownsData = false;
    bool m_sorted = true;
};
} // namespace ketra::core
