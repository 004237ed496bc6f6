#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"

namespace ketra::core
{
// Hashes a text by its characters (the terminating zero left out).
template <class T>
struct SStringHash
{
    // A view of the characters hashes as the text holding them does.
    using is_transparent = void;
    size_t operator()(const string<T>& text) const
    {
        return std::hash<std::basic_string_view<T>>()(std::basic_string_view<T>(text.c_str(), text.size()));
    }
    size_t operator()(std::basic_string_view<T> text) const { return std::hash<std::basic_string_view<T>>()(text); }
};

// Compares texts and views of characters by their characters: a map keyed
// by texts is searched with a view, without making a text of it.
template <class T>
struct SStringEqual
{
    using is_transparent = void;
    static std::basic_string_view<T> view(const string<T>& text) { return {text.c_str(), text.size()}; }
    static std::basic_string_view<T> view(std::basic_string_view<T> text) { return text; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return view(a) == view(b);
    }
};

// Hands out one 32-bit id per distinct 8-bit text, 1, 2, 3 ... in the order
// texts are first seen; the empty text is -1 from the start.  Nothing is
// ever removed, so ids stay valid until exit.  Main thread only.
class CNameIdRegistry
{
public:
    static constexpr u32 kEmptyId = 0xFFFFFFFFu;

    CNameIdRegistry();
    ~CNameIdRegistry();
    CNameIdRegistry(const CNameIdRegistry&) = delete;
    CNameIdRegistry& operator=(const CNameIdRegistry&) = delete;

    static CNameIdRegistry& getInstance()
    {
        static CNameIdRegistry registry;
        return registry;
    }

    u32 intern(const stringc& text);
    // The same for characters not held in a text (a null pointer is the
    // empty text): a text already seen is found without a copy.
    u32 intern(const c8* text);
    // The text of an id, or the shared empty text for an id never handed out.
    const stringc& getText(u32 id) const { return textOf(id); }
    // The same without the instance: names ask for their texts on hot paths,
    // and this reads two plain variables instead of first making sure the
    // registry exists (it does whenever an id other than -1 was handed out).
    static const stringc& textOf(u32 id)
    {
        if (id < s_textCount) [[likely]]
            return *s_texts[id];
        return emptyStringC();
    }
    // The id of a text already interned, or 0 when it never was (adds nothing).
    u32 findId(const stringc& text) const;
    u32 getLastId() const { return m_lastId; }
    // Makes room for count texts in all, so that interning up to that many
    // neither rebuilds the table nor moves the id-to-text list (a process
    // forked from this one then writes only where each new text goes,
    // instead of to every page of both).
    void reserve(size_t count);

private:
    std::unordered_map<stringc, u32, SStringHash<c8>, SStringEqual<c8>> m_textToId;
    // Texts by id, pointing at the keys above (which never move): id N sits
    // at index N, slot 0 is the empty text.
    std::vector<const stringc*> m_idToText;
    u32 m_lastId = 0;
    // m_idToText's storage and size, for textOf.
    static inline const stringc* const* s_texts = nullptr;
    static inline u32 s_textCount = 0;
};

// The same for 16-bit texts (content names); its ids are a number space of
// their own.
class CWideNameIdRegistry
{
public:
    static constexpr u32 kEmptyId = 0xFFFFFFFFu;

    CWideNameIdRegistry();
    ~CWideNameIdRegistry();
    CWideNameIdRegistry(const CWideNameIdRegistry&) = delete;
    CWideNameIdRegistry& operator=(const CWideNameIdRegistry&) = delete;

    static CWideNameIdRegistry& getInstance()
    {
        static CWideNameIdRegistry registry;
        return registry;
    }

    u32 intern(const stringw& text);
    const stringw& getText(u32 id) const { return id < m_idToText.size() ? *m_idToText[id] : emptyStringW(); }
    u32 findId(const stringw& text) const;
    u32 getLastId() const { return m_lastId; }

private:
    std::unordered_map<stringw, u32, SStringHash<c16>> m_textToId;
    std::vector<const stringw*> m_idToText;
    u32 m_lastId = 0;
};

inline CNameIdRegistry& getNameIdRegistry() { return CNameIdRegistry::getInstance(); }
inline CWideNameIdRegistry& getWideNameIdRegistry() { return CWideNameIdRegistry::getInstance(); }

// An interned 8-bit name: compared and stored as its id.  A default NameId
// is "no name" and equals the name of the empty text.
class NameId
{
public:
    NameId() = default;
    explicit NameId(const stringc& text) : m_id(CNameIdRegistry::getInstance().intern(text)) {}
    explicit NameId(const c8* text) : m_id(CNameIdRegistry::getInstance().intern(text)) {}

    // A name from an id handed out earlier (ids read back from a map key).
    static NameId fromId(u32 id)
    {
        NameId name;
        name.m_id = id;
        return name;
    }

    u32 getId() const { return m_id; }
    bool isEmpty() const { return m_id == CNameIdRegistry::kEmptyId; }
    const stringc& getText() const { return CNameIdRegistry::textOf(m_id); }

    bool operator==(const NameId& other) const { return m_id == other.m_id; }
    bool operator!=(const NameId& other) const { return m_id != other.m_id; }
    // Id order (not text order): lets names key a map.
    bool operator<(const NameId& other) const { return m_id < other.m_id; }

private:
    u32 m_id = CNameIdRegistry::kEmptyId;
};

// Splits an 8-bit text at each ';', trims every piece and interns it, in
// order.  With skipEmpty, empty pieces are left out; otherwise they give the
// empty name.
array<NameId> splitNameIds(const stringc& text, bool skipEmpty);

// The texts of the names, widened, joined with ';' (none after the last).
stringw joinNameTexts(const array<NameId>& names);
} // namespace ketra::core
