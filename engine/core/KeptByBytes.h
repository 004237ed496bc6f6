#pragma once

// What the content caches share: entries kept by the whole bytes they were
// made from, under a limit of bytes, the entry used longest ago going first
// when room is needed.  The hash only narrows the search; the owner's
// comparison of the bytes decides.  Not locked: the owner guards it.

#include <cstring>
#include <iterator>
#include <list>
#include <unordered_map>

#include "engine/core/Types.h"

namespace ketra::core
{
// FNV-1a over eight bytes at a time, then the tail, starting from `seed`.
inline u64 hashKeptBytes(const u8* bytes, size_t size, u64 seed)
{
    u64 hash = seed;
    size_t left = size;
    for (; left >= 8; left -= 8, bytes += 8)
    {
        u64 word;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    for (; left > 0; --left, ++bytes)
        hash = (hash ^ *bytes) * 1099511628211ull;
    return hash;
}

// TEntry has the members `u64 hash` and `size_t cost` (the bytes it holds).
template <class TEntry>
class TKeptByBytes
{
public:
    explicit TKeptByBytes(size_t limitBytes) : m_limit(limitBytes) {}

    // The entry under `hash` that `same` accepts, or null; `touch` makes it
    // the one used last.
    template <class TSame>
    TEntry* find(u64 hash, TSame same, bool touch)
    {
        const auto [first, last] = m_index.equal_range(hash);
        for (auto it = first; it != last; ++it)
        {
            if (!same(*it->second))
                continue;
            if (touch)
                m_entries.splice(m_entries.begin(), m_entries, it->second);
            return &*it->second;
        }
        return nullptr;
    }

    // Whether an entry of this cost fits under the limit at all.
    bool fits(size_t cost) const { return cost <= m_limit; }

    // Keeps the entry (it must fit), letting the entries used longest ago go
    // until it does.
    void add(TEntry entry)
    {
        trimTo(m_limit - entry.cost);
        m_kept += entry.cost;
        const u64 hash = entry.hash;
        m_entries.push_front(std::move(entry));
        m_index.emplace(hash, m_entries.begin());
    }

    void clear()
    {
        m_index.clear();
        m_entries.clear();
        m_kept = 0;
    }

    // A lower limit lets the entries used longest ago go at once.
    void setLimit(size_t limitBytes)
    {
        m_limit = limitBytes;
        trimTo(m_limit);
    }
    size_t getLimit() const { return m_limit; }
    size_t getKeptBytes() const { return m_kept; }
    u32 getEntryCount() const { return static_cast<u32>(m_entries.size()); }

private:
    using EntryList = std::list<TEntry>;

    void trimTo(size_t limitBytes)
    {
        while (m_kept > limitBytes && !m_entries.empty())
        {
            const auto last = std::prev(m_entries.end());
            const auto [first, end] = m_index.equal_range(last->hash);
            for (auto it = first; it != end; ++it)
            {
                if (it->second == last)
                {
                    m_index.erase(it);
                    break;
                }
            }
            m_kept -= last->cost;
            m_entries.erase(last);
        }
    }

    size_t m_limit;
    size_t m_kept = 0;
    // Most recently used first; the index finds entries by their bytes' hash.
    EntryList m_entries;
    std::unordered_multimap<u64, typename EntryList::iterator> m_index;
};
} // namespace ketra::core
