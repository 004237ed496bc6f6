#include "engine/core/NameId.h"

namespace ketra::core
{
namespace
{
// Both registries intern the same way: try to insert the next id; when the
// text is already there, the map keeps and answers its old id.
template <class Text>
u32 internText(map<Text, u32>& textToId, map<u32, Text>& idToText, u32& lastId, const Text& text)
{
    const u32 candidate = lastId + 1;
    auto result = textToId.insert(text, candidate);
    if (!result.inserted)
        return result.position->getValue();
    lastId = candidate;
    idToText.insert(candidate, text);
    return candidate;
}
} // namespace

CNameIdRegistry::CNameIdRegistry()
{
    m_textToId.insert(stringc(), kEmptyId);
    m_idToText.insert(kEmptyId, stringc());
}

CNameIdRegistry::~CNameIdRegistry()
{
    m_textToId.clear();
    m_idToText.clear();
}

CNameIdRegistry& CNameIdRegistry::getInstance()
{
    static CNameIdRegistry registry;
    return registry;
}

u32 CNameIdRegistry::intern(const stringc& text) { return internText(m_textToId, m_idToText, m_lastId, text); }

const stringc& CNameIdRegistry::getText(u32 id) const
{
    const auto* node = m_idToText.findNode(id);
    return node ? node->getValue() : emptyStringC();
}

u32 CNameIdRegistry::findId(const stringc& text) const
{
    const auto* node = m_textToId.findNode(text);
    return node ? node->getValue() : 0;
}

CWideNameIdRegistry::CWideNameIdRegistry()
{
    m_textToId.insert(stringw(), kEmptyId);
    m_idToText.insert(kEmptyId, stringw());
}

CWideNameIdRegistry::~CWideNameIdRegistry()
{
    m_textToId.clear();
    m_idToText.clear();
}

CWideNameIdRegistry& CWideNameIdRegistry::getInstance()
{
    static CWideNameIdRegistry registry;
    return registry;
}

u32 CWideNameIdRegistry::intern(const stringw& text) { return internText(m_textToId, m_idToText, m_lastId, text); }

const stringw& CWideNameIdRegistry::getText(u32 id) const
{
    const auto* node = m_idToText.findNode(id);
    return node ? node->getValue() : emptyStringW();
}

u32 CWideNameIdRegistry::findId(const stringw& text) const
{
    const auto* node = m_textToId.findNode(text);
    return node ? node->getValue() : 0;
}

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
