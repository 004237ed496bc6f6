#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"

namespace ketra::core
{
// An owning list: holds one reference to each of its objects and lends
// them out as plain pointers.  An object enters with a holder and leaves
// through `take`, which hands its reference back in a holder; whatever is
// still listed is dropped with the list.
//
//     walkers.push_back(core::adopt(new CWalker()));
//     for (CWalker* walker : walkers)       // borrowed
//         walker->step();
//     auto gone = walkers.take(0);          // the list's reference, now the caller's
template <class T>
class ref_array
{
public:
    ref_array() = default;
    ref_array(const ref_array&) = delete;
    ref_array& operator=(const ref_array&) = delete;
    ~ref_array() { clear(); }

    void push_back(ref_ptr<T> object) { m_items.push_back(object.release()); }

    // Puts the object in at `index`, the entries from there on moving down
    // one place.
    void insert(ref_ptr<T> object, u32 index) { m_items.insert(object.release(), index); }

    // Removes the entry at `index`, the later ones moving up one place.
    [[nodiscard]] ref_ptr<T> take(u32 index)
    {
        T* object = m_items[index];
        m_items.erase(index);
        return ref_ptr<T>::adopt(object);
    }

    // Removes the entry at `index`, the last one taking its place.
    [[nodiscard]] ref_ptr<T> takeUnordered(u32 index)
    {
        T* object = m_items[index];
        m_items.eraseUnordered(index);
        return ref_ptr<T>::adopt(object);
    }

    // Empties the list, handing its references back in holders, in the
    // list's order.
    [[nodiscard]] array<ref_ptr<T>> takeAll()
    {
        array<ref_ptr<T>> taken;
        taken.reallocate(m_items.size());
        for (T* object : m_items)
            taken.push_back(ref_ptr<T>::adopt(object));
        m_items.clear();
        return taken;
    }

    // Drops every entry, the last first.
    void clear()
    {
        while (!m_items.empty())
            (void)take(m_items.size() - 1);
    }

    T* operator[](u32 index) const { return m_items[index]; }
    u32 size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T* const* begin() const { return m_items.begin(); }
    T* const* end() const { return m_items.end(); }
    // The entries, lent.
    const array<T*>& items() const { return m_items; }

private:
    array<T*> m_items;
};
} // namespace ketra::core
