/*
 * Gives each distinct text a number and finds the text again from it, with separate numbering for
 * 8-bit and 16-bit texts. A new text becomes a map key, and a list indexed by id points back at
 * that key. The 8-bit registry also publishes the list's storage and size in two statics, which
 * must be refreshed whenever the list grows or moves.
 */
#include "engine/core/NameId.h"

namespace ketra::core
{
namespace
{
// Both registries intern the same way: a text already seen answers its id;
// a new one takes the next id and its slot in the id-to-text table.
template <class Text, class Map>
u32 internText(Map& textToId, std::vector<const Text*>& idToText, u32& lastId, const Text& text)
{
    const auto found = textToId.find(text);
    if (found != textToId.end())
        return found->second;
    const u32 id = lastId + 1;
    // Keys of an unordered_map stay where they are when it rehashes, so the stored pointer remains
    // good. Slot 0 is taken by the constructor, so the first new text gets id 1 and lands at index
    // 1.
    idToText.push_back(&textToId.emplace(text, id).first->first);
    lastId = id;
    return id;
}

template <class Text, class Map>
u32 idOf(const Map& textToId, const Text& text)
{
    const auto found = textToId.find(text);
    return found != textToId.end() ? found->second : 0;
}
} // namespace

CNameIdRegistry::CNameIdRegistry()
{
    m_idToText.push_back(&m_textToId.emplace(stringc(), kEmptyId).first->first);
    s_texts = m_idToText.data();
    s_textCount = static_cast<u32>(m_idToText.size());
}

CNameIdRegistry::~CNameIdRegistry()
{
    s_textCount = 0;
    s_texts = nullptr;
}

u32 CNameIdRegistry::intern(const stringc& text)
{
    const u32 id = internText(m_textToId, m_idToText, m_lastId, text);
    // The sizes differ only after a new text was added; the push may have moved the list's
    // storage, so both statics are set again.
    if (s_textCount != m_idToText.size())
    {
        s_texts = m_idToText.data();
        s_textCount = static_cast<u32>(m_idToText.size());
    }
    return id;
}

u32 CNameIdRegistry::intern(const c8* text)
{
    const std::string_view characters = text ? std::string_view(text) : std::string_view();
    // A null pointer gives an empty view, which matches the empty text the constructor put in, so
    // null returns before the copy below.
    const auto found = m_textToId.find(characters);
    if (found != m_textToId.end())
        return found->second;
    return intern(stringc(text));
}

u32 CNameIdRegistry::findId(const stringc& text) const { return idOf(m_textToId, text); }

void CNameIdRegistry::reserve(size_t count)
{
    m_textToId.reserve(count);
    m_idToText.reserve(count);
    s_texts = m_idToText.data();
}

CWideNameIdRegistry::CWideNameIdRegistry()
{
    m_idToText.push_back(&m_textToId.emplace(stringw(), kEmptyId).first->first);
}

CWideNameIdRegistry::~CWideNameIdRegistry() = default;

u32 CWideNameIdRegistry::intern(const stringw& text) { return internText(m_textToId, m_idToText, m_lastId, text); }

u32 CWideNameIdRegistry::findId(const stringw& text) const { return idOf(m_textToId, text); }

array<NameId> splitNameIds(const stringc& text, bool skipEmpty)
{
    array<NameId> names;
    u32 start = 0;
    const u32 length = text.size();
    while (true)
    {
        s32 end = text.find(';', start);
        const u32 stop = end < 0 ? length : static_cast<u32>(end);
        stringc piece = text.subString(start, static_cast<s32>(stop - start));
        piece.trim();
        // Trimming comes first, so a blank piece counts as empty: "a; ;b" gives two names with
        // skipEmpty and three without.
        if (!piece.isEmpty() || !skipEmpty)
            names.push_back(NameId(piece));
        if (end < 0)
            break;
        start = stop + 1;
    }
    return names;
}

stringw joinNameTexts(const array<NameId>& names)
{
    stringw result;
    for (u32 i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            result += u';';
        result.append(names[i].getText().c_str(), names[i].getText().size());
    }
    return result;
}
} // namespace ketra::core
