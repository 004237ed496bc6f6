/*
 * Deletes the items and the text a list owns; removeLast unlinks before it deletes.
 */
#pragma once

CItemList::~CItemList()
{
    for (unsigned i = 0; i < m_items.size(); ++i)
        delete m_items[i];
}

void CItemList::removeLast()
{
    SItem* last = m_items[m_items.size() - 1];
    m_items.erase(m_items.size() - 1);
    delete (last);
}

void CItemList::dropText()
{
    delete [] m_text;
}
